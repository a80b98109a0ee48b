import { describe, expect, it } from "vitest";
import { movePinned, splitFavourites, togglePin } from "./favourites";

const list = ["a", "b", "c", "d"].map((uri) => ({ uri }));
const uris = (xs: { uri: string }[]) => xs.map((x) => x.uri);

describe("splitFavourites", () => {
  it.each([
    ["nothing pinned", [], [], ["a", "b", "c", "d"]],
    ["pinned order, not list order", ["c", "a"], ["c", "a"], ["b", "d"]],
    ["a pin missing from the list is skipped", ["x", "b"], ["b"], ["a", "c", "d"]],
    ["a pin twice counts once", ["d", "d"], ["d"], ["a", "b", "c"]],
  ])("%s", (_what, pinned, favourites, rest) => {
    const split = splitFavourites(list, pinned);
    expect(uris(split.favourites)).toEqual(favourites);
    expect(uris(split.rest)).toEqual(rest);
  });
});

describe("togglePin", () => {
  it.each([
    [["a"], "b", ["a", "b"]],
    [["a", "b", "c"], "b", ["a", "c"]],
  ])("%j toggling %s → %j", (pinned, uri, expected) => expect(togglePin(pinned, uri)).toEqual(expected));
});

describe("movePinned", () => {
  it.each([
    ["drag the last onto the first", ["a", "b", "c"], "c", 0, ["c", "a", "b"]],
    ["drag the first onto the last", ["a", "b", "c"], "a", 2, ["b", "c", "a"]],
    ["Alt+Up on the first stays put", ["a", "b", "c"], "a", -1, ["a", "b", "c"]],
    ["Alt+Down on the last stays put", ["a", "b", "c"], "c", 3, ["a", "b", "c"]],
    ["Alt+Down moves one place", ["a", "b", "c"], "a", 1, ["b", "a", "c"]],
    ["not pinned: unchanged", ["a", "b"], "z", 0, ["a", "b"]],
  ])("%s", (_what, pinned, uri, to, expected) => expect(movePinned(pinned, uri, to)).toEqual(expected));
});
