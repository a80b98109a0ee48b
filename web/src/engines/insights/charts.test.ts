import { describe, expect, it } from "vitest";
import { barHeight, barScale, heatLevel, lineXs, lineY, segmentHeight } from "./charts";

describe("barScale", () => {
  it.each<[string, number[], number, number]>([
    ["nothing: the floor of 1", [], 0, 1.08],
    ["all zero", [0, 0], 0, 1.08],
    ["the largest value", [30, 120, 45], 0, 129.6],
    ["a goal above every value", [30, 40], 60, 64.8],
    ["a value above the goal", [90], 60, 97.2],
  ])("%s", (_name, values, goal, top) => {
    expect(barScale(values, goal)).toBeCloseTo(top, 9);
  });

  it.each([
    [0, 100, 140, 0],
    [1, 1000, 140, 3],
    [50, 100, 140, 70],
    [100, 100, 96, 96],
  ])("barHeight(%i of %i over %i px) = %i", (value, top, px, height) => {
    expect(barHeight(value, top, px)).toBeCloseTo(height);
  });

  it.each([
    [0, 60, 100, 0],
    [1, 1000, 100, 2],
    [30, 60, 100, 50],
  ])("segmentHeight(%i of %i in %i px) = %i", (value, total, px, height) => {
    expect(segmentHeight(value, total, px)).toBeCloseTo(height);
  });
});

describe("heatLevel", () => {
  it.each([
    [0, 0],
    [1, 1],
    [29, 1],
    [30, 2],
    [74, 2],
    [75, 3],
    [400, 3],
  ])("%i min → level %i", (minutes, level) => {
    expect(heatLevel(minutes)).toBe(level);
  });
});

describe("line chart geometry", () => {
  it.each([
    [1, [50]],
    [2, [0, 100]],
    [5, [0, 25, 50, 75, 100]],
  ])("%i points spread to %j", (n, xs) => {
    expect(lineXs(n)).toEqual(xs);
  });
  it.each([
    [0, 100],
    [80, 20],
    [130, 0],
    [-5, 100],
  ])("value %i sits at y %i", (value, y) => {
    expect(lineY(value)).toBe(y);
  });
});
