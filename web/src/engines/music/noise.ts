// Noise generators for the ambient sounds: each sample from a uniform random value r in −1..1,
// taken from an injected source so that a seeded one gives the same buffer every time. Pure.

/** A source of uniform values in [0, 1), like Math.random. */
export type RandomSource = () => number;

/** r in −1..1 from a uniform source. */
export const signed = (random: RandomSource): number => random() * 2 - 1;

export interface BrownState {
  a: number;
}

/** Brown (red) noise: a leaky integrator of white noise, scaled back to about ±1. */
export function brownSample(state: BrownState, r: number): number {
  state.a = (state.a + 0.02 * r) / 1.02;
  return state.a * 3.5;
}

export interface PinkState {
  b0: number;
  b1: number;
  b2: number;
  b3: number;
  b4: number;
  b5: number;
  b6: number;
}

export const pinkState = (): PinkState => ({ b0: 0, b1: 0, b2: 0, b3: 0, b4: 0, b5: 0, b6: 0 });

/** Pink noise (−3 dB per octave): six first-order filters of white noise, summed and scaled. */
export function pinkFilter(s: PinkState, r: number): number {
  s.b0 = 0.99886 * s.b0 + r * 0.0555179;
  s.b1 = 0.99332 * s.b1 + r * 0.0750759;
  s.b2 = 0.969 * s.b2 + r * 0.153852;
  s.b3 = 0.8665 * s.b3 + r * 0.3104856;
  s.b4 = 0.55 * s.b4 + r * 0.5329522;
  s.b5 = -0.7616 * s.b5 - r * 0.016898;
  const sample = (s.b0 + s.b1 + s.b2 + s.b3 + s.b4 + s.b5 + s.b6 + r * 0.5362) * 0.11;
  s.b6 = r * 0.115926;
  return sample;
}

export type NoiseKind = "white" | "pink" | "brown";

/** One channel of `length` samples of a noise; each channel starts from fresh filter state. */
export function noiseChannel(kind: NoiseKind, length: number, random: RandomSource): Float32Array {
  const out = new Float32Array(length);
  const brown: BrownState = { a: 0 };
  const pink = pinkState();
  for (let i = 0; i < length; i++) {
    const r = signed(random);
    out[i] = kind === "white" ? r : kind === "brown" ? brownSample(brown, r) : pinkFilter(pink, r);
  }
  return out;
}
