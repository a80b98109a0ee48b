import { describe, expect, it } from "vitest";
import { newAllowance, requeueIndex, roundRobin } from "./session";

describe("roundRobin", () => {
  it.each([
    ["decks A (3 due) and B (1 due), A first", ["A1", "B1", "A2", "A3"], ["A1", "B1", "A2", "A3"]],
    ["groups in order of first appearance", ["B1", "A1", "A2", "C1", "B2", "A3"], ["B1", "A1", "C1", "B2", "A2", "A3"]],
    ["one group keeps its order", ["A1", "A2", "A3"], ["A1", "A2", "A3"]],
    ["nothing", [], []],
  ])("%s", (_name, input, expected) => {
    expect(roundRobin(input, (id) => id[0])).toEqual(expected);
  });
});

describe("requeueIndex", () => {
  it.each([
    [10, 1, 3],
    [10, 2, 6],
    [10, 3, 6],
    [2, 1, 2],
    [4, 3, 4],
    [0, 1, 0],
  ] as const)("%s remaining, rating %s: position %s", (remaining, rating, at) => {
    expect(requeueIndex(remaining, rating)).toBe(at);
  });
});

describe("newAllowance", () => {
  it.each([
    [20, 0, 20],
    [20, 20, 0],
    [5, 12, 0],
    [10.5, 3, 7],
  ])("%s per day with %s done: %s", (perDay, done, left) => {
    expect(newAllowance(perDay, done)).toBe(left);
  });
});
