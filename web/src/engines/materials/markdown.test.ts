import { describe, expect, it } from "vitest";
import { inline, parseBlocks, type Block, type Span } from "./markdown";

describe("parseBlocks", () => {
  it.each<[string, string, Block[]]>([
    ["heading levels stop at three", "# One\n## Two\n#### Four", [
      { type: "heading", level: 1, text: "One" },
      { type: "heading", level: 2, text: "Two" },
      { type: "heading", level: 3, text: "Four" },
    ]],
    ["six # is a heading", "###### Six", [{ type: "heading", level: 3, text: "Six" }]],
    ["seven # is a paragraph", "####### Seven", [{ type: "paragraph", text: "####### Seven" }]],
    ["# without whitespace is paragraph text", "#hashtag\nmore", [{ type: "paragraph", text: "#hashtag more" }]],
    ["a paragraph stops at a heading", "first line\nsecond\n# Head", [
      { type: "paragraph", text: "first line second" },
      { type: "heading", level: 1, text: "Head" },
    ]],
    ["unordered list of every marker", "- one\n* two\n  + three", [{ type: "list", ordered: false, items: ["one", "two", "three"] }]],
    ["numbered first line makes the list ordered", "1. first\n- second", [{ type: "list", ordered: true, items: ["first", "second"] }]],
    ["a ) after digits is a marker too", "2) b\n3) c", [{ type: "list", ordered: true, items: ["b", "c"] }]],
    ["a marker without whitespace is text", "-not a list\n1.5 litres", [{ type: "paragraph", text: "-not a list 1.5 litres" }]],
    ["a blank line ends a list", "- a\n\n- b", [
      { type: "list", ordered: false, items: ["a"] },
      { type: "list", ordered: false, items: ["b"] },
    ]],
    ["quote lines join with spaces", "> first\n>second\n>  third", [{ type: "quote", text: "first second  third" }]],
    ["a fence keeps its lines verbatim", "```js ignored\n# not a heading\n  **kept**\n```\nafter", [
      { type: "code", text: "# not a heading\n  **kept**" },
      { type: "paragraph", text: "after" },
    ]],
    ["an unclosed fence runs to the end", "```\nline\n\nlast", [{ type: "code", text: "line\n\nlast" }]],
    ["CRLF line endings", "# Head\r\ntext\r\n\r\n- item", [
      { type: "heading", level: 1, text: "Head" },
      { type: "paragraph", text: "text" },
      { type: "list", ordered: false, items: ["item"] },
    ]],
    ["HTML stays paragraph text", "<script>alert(1)</script>\n<b>bold</b>", [
      { type: "paragraph", text: "<script>alert(1)</script> <b>bold</b>" },
    ]],
    ["blank text has no blocks", "\n  \n\t\n", []],
  ])("%s", (_, source, blocks) => {
    expect(parseBlocks(source)).toEqual(blocks);
  });
});

const t = (text: string): Span => ({ type: "text", text });
const strong = (text: string): Span => ({ type: "strong", text });
const em = (text: string): Span => ({ type: "em", text });
const code = (text: string): Span => ({ type: "code", text });

describe("inline", () => {
  it.each<[string, Span[]]>([
    ["plain", [t("plain")]],
    ["a **bold** word", [t("a "), strong("bold"), t(" word")]],
    ["a __bold__ word", [t("a "), strong("bold"), t(" word")]],
    ["an *emphasised* and _also_ word", [t("an "), em("emphasised"), t(" and "), em("also"), t(" word")]],
    ["run `npm ci` first", [t("run "), code("npm ci"), t(" first")]],
    // Markers inside words count.
    ["snake_case_name", [t("snake"), em("case"), t("name")]],
    ["un**believ**able", [t("un"), strong("believ"), t("able")]],
    // Not beginning with whitespace: a lone spaced asterisk stays text.
    ["2 * 3 * 4", [t("2 * 3 * 4")]],
    ["no *close", [t("no *close")]],
    ["**", [t("**")]],
    ["`**not bold**`", [code("**not bold**")]],
    ["**`not code`**", [strong("`not code`")]],
    ["<img src=x onerror=alert(1)>", [t("<img src=x onerror=alert(1)>")]],
  ])("%j", (text, spans) => {
    expect(inline(text)).toEqual(spans);
  });
});
