import { describe, expect, it } from "vitest";
import { createAmbientEngine, type AudioContextLike } from "./ambientEngine";

/** A fake audio context that records every gain glide and which nodes are still connected. */
function recordingContext() {
  const glides: { node: string; target: number; at: number; tau: number }[] = [];
  const live = new Set<{ kind: string }>();
  let counter = 0;
  const node = (kind: string) => {
    const id = `${kind}#${++counter}`;
    const n = {
      kind,
      id,
      connect: () => void live.add(n),
      disconnect: () => void live.delete(n),
      start: () => {},
      stop: () => {},
    };
    return n;
  };
  const param = (owner: string, value = 0) => ({ value, setTargetAtTime: (target: number, at: number, tau: number) => glides.push({ node: owner, target, at, tau }) });
  const ctx = {
    currentTime: 10,
    sampleRate: 800,
    resumed: 0,
    destination: node("destination"),
    resume: async () => void (ctx.resumed += 1),
    createGain: () => {
      const n = node("gain");
      return Object.assign(n, { gain: param(n.id, 1) });
    },
    createBiquadFilter: () => Object.assign(node("filter"), { type: "", frequency: param("f") }),
    createOscillator: () => Object.assign(node("oscillator"), { frequency: param("o") }),
    createBuffer: (channels: number, length: number) => {
      const data = Array.from({ length: channels }, () => new Float32Array(length));
      return { getChannelData: (c: number) => data[c] };
    },
    createBufferSource: () => Object.assign(node("source"), { buffer: null as unknown, loop: false }),
  };
  return { ctx, glides, live, masterGlides: () => glides.filter((g) => g.node === "gain#2") };
}

function engineWith() {
  const rec = recordingContext();
  const timers: { fn: () => void; ms: number; repeat: boolean; cancelled: boolean }[] = [];
  const add = (repeat: boolean) => (fn: () => void, ms: number) => {
    const t = { fn, ms, repeat, cancelled: false };
    timers.push(t);
    return t;
  };
  const cancel = (t: unknown) => void ((t as { cancelled: boolean }).cancelled = true);
  const engine = createAmbientEngine({
    createContext: () => rec.ctx as unknown as AudioContextLike,
    random: () => 0.5,
    setTimeout: add(false),
    clearTimeout: cancel,
    setInterval: add(true),
    clearInterval: cancel,
  });
  const runOnce = (ms: number) => timers.filter((t) => !t.cancelled && !t.repeat && t.ms === ms).forEach((t) => ((t.cancelled = true), t.fn()));
  return { engine, rec, timers, runOnce };
}

describe("ambientEngine", () => {
  it("glides the master gain to volume × 0.6: 0.3 at the starting volume 0.5", () => {
    const { engine, rec } = engineWith();
    engine.play("brown");
    expect(engine.current).toBe("brown");
    expect(rec.masterGlides().at(-1)).toEqual({ node: "gain#2", target: 0.3, at: 10.05, tau: 0.4 });
    engine.setVolume(0.8);
    expect(rec.masterGlides().at(-1)!.target).toBeCloseTo(0.48, 10);
    engine.setVolume(7);
    expect(engine.volume).toBe(1);
  });

  it("switching sounds releases the old nodes and fades out before it fades in", () => {
    const { engine, rec, timers } = engineWith();
    engine.play("rain");
    const rainTimer = timers.find((t) => t.repeat && t.ms === 120)!;
    const before = rec.masterGlides().length;
    engine.play("fire");
    const switched = rec.masterGlides().slice(before);
    expect(switched.map((g) => [g.target, g.at])).toEqual([
      [0, 10],
      [0.3, 10.05],
    ]);
    expect(rainTimer.cancelled).toBe(true);
    expect(timers.some((t) => t.repeat && t.ms === 140 && !t.cancelled)).toBe(true);
    expect(engine.current).toBe("fire");
  });

  it("stopping fades for 600 ms before the nodes are let go", () => {
    const { engine, rec, runOnce } = engineWith();
    let notified = 0;
    engine.subscribe(() => (notified += 1));
    engine.play("ocean");
    const connected = rec.live.size;
    engine.stop();
    expect(engine.current).toBeNull();
    expect(rec.masterGlides().at(-1)).toMatchObject({ target: 0, tau: 0.15 });
    expect(rec.live.size).toBe(connected);
    runOnce(600);
    // Only the master gain stays wired to the output for the next sound.
    expect([...rec.live].map((n) => n.kind)).toEqual(["gain"]);
    expect(notified).toBe(2);
  });

  it("a rain drop is built only with probability 0.55", () => {
    const { engine, rec, timers } = engineWith();
    engine.play("rain");
    const tick = timers.find((t) => t.repeat && t.ms === 120)!;
    const sources = () => [...rec.live].filter((n) => n.kind === "source").length;
    const before = sources();
    tick.fn(); // random() is 0.5 < 0.55: one drop
    expect(sources()).toBe(before + 1);
  });
});
