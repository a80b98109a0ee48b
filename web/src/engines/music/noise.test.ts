import { describe, expect, it } from "vitest";
import { brownSample, noiseChannel, pinkFilter, pinkState } from "./noise";

/** A seeded source (mulberry32) so that buffers are the same on every run. */
function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe("brownSample", () => {
  it("integrates with the leak and scales by 3.5", () => {
    const s = { a: 0 };
    expect(brownSample(s, 1)).toBeCloseTo((0.02 / 1.02) * 3.5, 12);
    const a1 = 0.02 / 1.02;
    expect(brownSample(s, -1)).toBeCloseTo(((a1 - 0.02) / 1.02) * 3.5, 12);
  });
});

describe("pinkFilter", () => {
  it("uses b6 of the previous sample and the stated coefficients", () => {
    const s = pinkState();
    // first sample: every b is coefficient × r, b6 still 0
    const first = pinkFilter(s, 1);
    const sum = 0.0555179 + 0.0750759 + 0.153852 + 0.3104856 + 0.5329522 - 0.016898;
    expect(first).toBeCloseTo((sum + 0.5362) * 0.11, 12);
    expect(s.b6).toBeCloseTo(0.115926, 12);
    const second = pinkFilter(s, 0);
    const decayed = 0.99886 * 0.0555179 + 0.99332 * 0.0750759 + 0.969 * 0.153852 + 0.8665 * 0.3104856 + 0.55 * 0.5329522 + -0.7616 * -0.016898;
    expect(second).toBeCloseTo((decayed + 0.115926) * 0.11, 12);
  });
});

describe("noiseChannel", () => {
  it.each(["white", "pink", "brown"] as const)("%s: the same seed gives the same samples, all within ±1.5", (kind) => {
    const a = noiseChannel(kind, 4096, seeded(7));
    const b = noiseChannel(kind, 4096, seeded(7));
    expect(a).toEqual(b);
    expect(Math.max(...a.map(Math.abs))).toBeLessThan(1.5);
  });

  it("brown noise is smoother than white: neighbouring samples differ far less", () => {
    const meanStep = (xs: Float32Array) => xs.slice(1).reduce((t, x, i) => t + Math.abs(x - (xs[i] ?? 0)), 0) / (xs.length - 1);
    expect(meanStep(noiseChannel("brown", 8192, seeded(3)))).toBeLessThan(meanStep(noiseChannel("white", 8192, seeded(3))) / 10);
  });
});
