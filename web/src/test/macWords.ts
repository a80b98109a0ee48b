// Names of macOS and its parts that a text of this Linux program or its website must not use: the
// desktop edition runs on Linux, and the web edition is reached from it and from browsers.
const MAC_WORDS = /\bMac\b|\bmacOS\b|\bFinder\b|\bKeychain\b|System Settings|⌘/g;

/** The macOS names found in a text, in order (none: an empty list). */
export function macWordsIn(text: string): string[] {
  return text.match(MAC_WORDS) ?? [];
}
