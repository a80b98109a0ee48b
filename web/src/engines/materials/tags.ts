// Tags as they are stored: one normal form, so that "Midterm" and "midterm" are the same tag.

/** Split at commas, trimmed, lower case, without empty ones and later duplicates, joined with ", ". */
export function normalizeTags(text: string): string {
  const seen = new Set<string>();
  for (const raw of text.split(",")) {
    const tag = raw.trim().toLowerCase();
    if (tag !== "") seen.add(tag);
  }
  return [...seen].join(", ");
}
