import { describe, expect, it } from "vitest";
import { COURSE_COLOR_IDS, GOOGLE_EVENT_COLORS, googleColorId } from "./colors";

describe("googleColorId", () => {
  // Expected ids computed apart from this module (HSL, hue + 50·Δs + 20·Δl over the ten non-grey colours).
  it.each([
    ["#1F7A89", "7"], // a palette colour maps straight across, in any letter case
    ["  #b23a5a ", "4"],
    ["#6b5a8e", "3"],
    ["#2F7F8F", "7"], // the default course colour, by distance
    ["#ff0000", "11"],
    ["00ff00", "10"], // the "#" is optional
    ["#ffff00", "5"],
    ["#e91e63", "11"], // a hue just short of 360 wraps to red
    ["#7986cb", "1"], // one of Google's own colours finds itself
    ["#808080", "8"], // grey
    ["#9aa0a6", "8"], // saturation 0.06: grey
    ["#8899aa", "1"], // saturation 0.17: a colour after all
    ["#000000", "8"],
    ["#ffffff", "8"],
  ])("%s → %s", (hex, id) => {
    expect(googleColorId(hex)).toBe(id);
  });

  it.each(["", "teal", "#12345", "#1234567", "#ggg000", null, undefined])("no colour id for %s", (hex) => {
    expect(googleColorId(hex)).toBeNull();
  });

  it("maps every palette colour to an id that exists", () => {
    const ids = new Set(GOOGLE_EVENT_COLORS.map((c) => c.id));
    for (const [hex, id] of Object.entries(COURSE_COLOR_IDS)) {
      expect(hex).toBe(hex.toLowerCase());
      expect(ids.has(id)).toBe(true);
    }
  });
});
