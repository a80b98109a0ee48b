import { describe, expect, it } from "vitest";
import { fitsOneField, LONGEST_FIELD_BYTES } from "./fieldLimit";

describe("fitsOneField", () => {
  const ascii = (n: number) => "a".repeat(n);
  // "é" is two bytes in UTF-8, "€" three and "😀" (two UTF-16 units) four.
  it.each([
    ["exactly the bound in ASCII", [ascii(LONGEST_FIELD_BYTES)], true],
    ["one byte over in ASCII", [ascii(LONGEST_FIELD_BYTES + 1)], false],
    ["title and body counted together", [ascii(10), ascii(LONGEST_FIELD_BYTES - 9)], false],
    ["three-byte characters at the bound", ["€".repeat(LONGEST_FIELD_BYTES / 4) + ascii(LONGEST_FIELD_BYTES / 4)], true],
    ["three-byte characters a byte over", ["€".repeat(LONGEST_FIELD_BYTES / 4) + ascii(LONGEST_FIELD_BYTES / 4 + 1)], false],
    ["pairs of units counted as four bytes", ["😀".repeat(LONGEST_FIELD_BYTES / 4)], true],
    ["pairs of units a byte over", ["😀".repeat(LONGEST_FIELD_BYTES / 4), "a"], false],
    ["a megabyte of two-byte characters", ["é".repeat(1_000_000)], true],
  ])("%s", (_name, texts, fits) => {
    expect(fitsOneField(...texts)).toBe(fits);
  });
});
