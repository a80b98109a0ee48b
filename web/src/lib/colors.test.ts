import { describe, expect, it } from "vitest";
import { styleColor } from "./colors";

const FALLBACK = "#1F7A89";

describe("styleColor", () => {
  it.each([
    ["#B23A5A", "#B23A5A"],
    ["#b23a5a", "#b23a5a"],
    ["#1f7A89", "#1f7A89"],
    ["url(https://collector.example/p.png)", FALLBACK],
    ["#fff url(https://collector.example/)", FALLBACK],
    ["red", FALLBACK],
    ["#fff", FALLBACK],
    ["#1F7A89FF", FALLBACK],
    ["#1F7A8G", FALLBACK],
    [" #1F7A89", FALLBACK],
    ["#1F7A89\n", FALLBACK],
    ["#1F7A89; background: url(x)", FALLBACK],
    ["var(--accent)", FALLBACK],
    ["rgb(1, 2, 3)", FALLBACK],
    ["", FALLBACK],
    [null, FALLBACK],
    [42, FALLBACK],
  ])("%j → %j", (value, expected) => {
    expect(styleColor(value, FALLBACK)).toBe(expected);
  });
});
