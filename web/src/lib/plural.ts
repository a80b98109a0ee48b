// Counted nouns: "1 card", "3 cards". English needs only the two forms the caller names.

/** The count followed by the singular noun for exactly 1, else the plural one. */
export function plural(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}
