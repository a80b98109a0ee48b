// Cards from a pasted list: one card per line, question and answer split by a tab (two columns from a
// spreadsheet) or by the first of the usual separators.

export interface CardText {
  front: string;
  back: string;
}

/**
 * The leftmost separator: "::" or ";" with optional spaces around it, or a hyphen or dash with spaces
 * on both sides (so "X-ray" and "well-known" are not split).
 */
const SEPARATOR = /\s*::\s*|\s+[-–—]\s+|\s*;\s*/;

function parseLine(line: string): CardText | null {
  let front: string;
  let back: string;
  if (line.includes("\t")) {
    const [first, ...rest] = line.split("\t");
    front = first!.trim();
    back = rest
      .map((field) => field.trim())
      .filter((field) => field !== "")
      .join(" ");
  } else {
    const match = SEPARATOR.exec(line);
    if (!match) return null;
    front = line.slice(0, match.index).trim();
    back = line.slice(match.index + match[0].length).trim();
  }
  return front !== "" && back !== "" ? { front, back } : null;
}

export function parseCardList(text: string): CardText[] {
  const cards: CardText[] = [];
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (line === "") continue;
    const card = parseLine(line);
    if (card) cards.push(card);
  }
  return cards;
}
