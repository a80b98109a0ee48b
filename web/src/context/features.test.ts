import { describe, expect, it } from "vitest";
import { featuresFor } from "./features";

describe("featuresFor", () => {
  it.each([
    [true, false, { web: false, desktop: true, files: true, ai: true }],
    [true, true, { web: true, desktop: true, files: true, ai: true }],
    [false, true, { web: true, desktop: false, files: true, ai: true }],
    [false, false, { web: false, desktop: false, files: false, ai: false }],
  ])("desktop %s, signed in %s", (desktop, signedIn, features) => {
    expect(featuresFor(desktop, signedIn)).toEqual(features);
  });
});
