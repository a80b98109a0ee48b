import { describe, expect, it } from "vitest";
import { parseCardList } from "./cardList";

describe("parseCardList", () => {
  it("reads a double colon, a spaced hyphen, a semicolon and three tab-separated columns", () => {
    const text = [
      "Dopamine :: Reward, motivation and movement",
      "Mitochondria - Site of cellular respiration",
      "Osmosis;Water across a membrane",
      "Neuron\tSignals\tby action potentials",
    ].join("\n");
    expect(parseCardList(text)).toEqual([
      { front: "Dopamine", back: "Reward, motivation and movement" },
      { front: "Mitochondria", back: "Site of cellular respiration" },
      { front: "Osmosis", back: "Water across a membrane" },
      { front: "Neuron", back: "Signals by action potentials" },
    ]);
  });

  it.each([
    ["a hyphen without spaces", "X-ray"],
    ["no separator", "Just a sentence"],
    ["an empty back", "Front ::   "],
    ["an empty front", " ; back"],
    ["a tab with nothing after it", "Front\t"],
    ["blank lines", "\n   \n\t\n"],
  ])("gives no card for %s", (_name, line) => {
    expect(parseCardList(line)).toEqual([]);
  });

  it.each([
    ["the first separator wins, so the front is the shortest", "a :: b - c", { front: "a", back: "b - c" }],
    ["a semicolon before a double colon", "a;b::c", { front: "a", back: "b::c" }],
    ["en and em dashes with spaces", "Sun – a star", { front: "Sun", back: "a star" }],
    ["a dash inside a word stays", "Well-known — famous", { front: "Well-known", back: "famous" }],
    ["spaces around the line are trimmed", "   ATP ::  energy   ", { front: "ATP", back: "energy" }],
    ["a tab line ignores other separators", "a :: b\tc", { front: "a :: b", back: "c" }],
  ])("%s", (_name, line, card) => {
    expect(parseCardList(line)).toEqual([card]);
  });

  it("keeps the order and skips bad lines between good ones (Windows line ends too)", () => {
    expect(parseCardList("a :: 1\r\nnothing here\r\n\r\nb :: 2").map((c) => c.front)).toEqual(["a", "b"]);
  });
});
