// Text the student typed (a title, an instructor, a course code) can be written right to left. Inside
// a line of the application's own words it is isolated (`<bdi>`), so its direction does not drag the
// separators, numbers and words around it out of order.
import { Fragment, type ReactNode } from "react";

export interface TextPart {
  text: string;
  /** The part is the user's own text, quoted in a sentence of ours. */
  quoted: boolean;
}

/** Splits a sentence at its “quoted” spans: the quotes stay outside, what they enclose is one part. */
export function quotedParts(sentence: string): TextPart[] {
  const parts: TextPart[] = [];
  let rest = sentence;
  for (;;) {
    const open = rest.indexOf("“");
    const close = open < 0 ? -1 : rest.indexOf("”", open + 1);
    if (close < 0) break;
    parts.push({ text: rest.slice(0, open + 1), quoted: false });
    if (close > open + 1) parts.push({ text: rest.slice(open + 1, close), quoted: true });
    rest = rest.slice(close);
  }
  if (rest) parts.push({ text: rest, quoted: false });
  return parts;
}

/** A sentence of ours with quoted user text in it, each quoted span isolated. */
export function QuotedText({ text }: { text: string }): ReactNode {
  return quotedParts(text).map((part, i) => (part.quoted ? <bdi key={i}>{part.text}</bdi> : <Fragment key={i}>{part.text}</Fragment>));
}

/** Parts of a line (user text among them) joined by a separator, each part isolated. */
export function IsolatedList({ parts, separator = " · " }: { parts: readonly string[]; separator?: string }): ReactNode {
  return parts.map((part, i) => (
    <Fragment key={i}>
      {i > 0 && separator}
      <bdi>{part}</bdi>
    </Fragment>
  ));
}

/** The scripts written right to left (their letters are of the strong right-to-left bidi types). */
const RIGHT_TO_LEFT =
  /[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}\p{Script=Hanifi_Rohingya}\p{Script=Yezidi}]/u;
const FIRST_LETTER = /\p{L}/u;

/**
 * The direction a field's text is written in, as `dir="auto"` finds it: that of its first letter,
 * left to right without one. Worked out here for a field whose text the page holds: the browser's
 * own `auto` looks through the whole text again at each input, seconds for a megabyte arriving at once.
 */
export function writtenDirection(text: string): "ltr" | "rtl" {
  const at = text.search(FIRST_LETTER);
  return at >= 0 && RIGHT_TO_LEFT.test(String.fromCodePoint(text.codePointAt(at)!)) ? "rtl" : "ltr";
}
