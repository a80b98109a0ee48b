// A small Markdown reader for notes: headings, flat lists, quotes, code blocks and paragraphs, with
// strong, emphasis and code inside lines. It produces plain data, never HTML: whatever markup or
// HTML a note holds is shown as the text it is.

export type Block =
  | { type: "heading"; level: 1 | 2 | 3; text: string }
  | { type: "list"; ordered: boolean; items: string[] }
  | { type: "quote"; text: string }
  | { type: "code"; text: string }
  | { type: "paragraph"; text: string };

export type Span = { type: "text" | "strong" | "em" | "code"; text: string };

const HEADING = /^(#{1,6})\s+(.*)$/;
const LIST_ITEM = /^ *([-*+]|\d+[.)])\s+(.*)$/;
const FENCE = /^```/;
const QUOTE = /^>/;

const isBlank = (line: string) => line.trim() === "";
const startsBlock = (line: string) => HEADING.test(line) || LIST_ITEM.test(line) || QUOTE.test(line) || FENCE.test(line);

/** The blocks of a note, top to bottom; every line that is not blank lands in exactly one. */
export function parseBlocks(source: string): Block[] {
  const lines = source.replace(/\r\n/g, "\n").split("\n");
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i]!;
    if (isBlank(line)) {
      i++;
      continue;
    }
    if (FENCE.test(line)) {
      const body: string[] = [];
      i++;
      while (i < lines.length && !FENCE.test(lines[i]!)) body.push(lines[i++]!);
      i++; // the closing fence, when there is one
      blocks.push({ type: "code", text: body.join("\n") });
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      blocks.push({ type: "heading", level: Math.min(3, heading[1]!.length) as 1 | 2 | 3, text: heading[2]!.trim() });
      i++;
      continue;
    }
    const first = LIST_ITEM.exec(line);
    if (first) {
      const items: string[] = [];
      let item: RegExpExecArray | null;
      while (i < lines.length && (item = LIST_ITEM.exec(lines[i]!))) {
        items.push(item[2]!);
        i++;
      }
      blocks.push({ type: "list", ordered: /^\d/.test(first[1]!), items });
      continue;
    }
    if (QUOTE.test(line)) {
      const parts: string[] = [];
      while (i < lines.length && QUOTE.test(lines[i]!)) parts.push(lines[i++]!.replace(/^> ?/, ""));
      blocks.push({ type: "quote", text: parts.join(" ") });
      continue;
    }
    const parts: string[] = [];
    while (i < lines.length && !isBlank(lines[i]!) && !startsBlock(lines[i]!)) parts.push(lines[i++]!);
    blocks.push({ type: "paragraph", text: parts.join(" ") });
  }
  return blocks;
}

// At one position the alternatives are tried in this order: double markers before single ones.
const INLINE = /\*\*([^*]+)\*\*|__([^_]+)__|\*([^\s*][^*]*)\*|_([^\s_][^_]*)_|`([^`]+)`/g;

/** A line's text as plain, strong, emphasised and code spans; nothing nests. */
export function inline(text: string): Span[] {
  const spans: Span[] = [];
  let at = 0;
  for (const m of text.matchAll(INLINE)) {
    if (m.index > at) spans.push({ type: "text", text: text.slice(at, m.index) });
    const [, strong1, strong2, em1, em2, code] = m;
    if (strong1 !== undefined || strong2 !== undefined) spans.push({ type: "strong", text: (strong1 ?? strong2)! });
    else if (em1 !== undefined || em2 !== undefined) spans.push({ type: "em", text: (em1 ?? em2)! });
    else spans.push({ type: "code", text: code! });
    at = m.index + m[0].length;
  }
  if (at < text.length) spans.push({ type: "text", text: text.slice(at) });
  return spans;
}
