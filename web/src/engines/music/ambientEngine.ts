// The ambient sounds: generated noise shaped into rain, ocean, fire or plain brown noise, played
// through one audio context for the whole page (the sound goes on when the student leaves the
// Focus page). Web Audio only; the context, the random source and the timers are injected so that a
// recording fake can stand in for the browser.
import { noiseChannel, type NoiseKind, type RandomSource } from "./noise";

export type AmbientKey = "rain" | "ocean" | "fire" | "brown";

export const AMBIENT_SOUNDS: readonly { key: AmbientKey; label: string }[] = [
  { key: "rain", label: "Rain" },
  { key: "ocean", label: "Ocean" },
  { key: "fire", label: "Fireplace" },
  { key: "brown", label: "Brown noise" },
];

/** The master gain at full volume: the sounds sit under music rather than over it. */
export const MASTER_SCALE = 0.6;
/** Seconds of the noise buffers that loop. */
const LOOP_SECONDS = 4;
/** Time until a stopped sound's nodes are released: the 0.15 s glide has died away by then. */
export const STOP_RELEASE_MS = 600;

interface Param {
  value: number;
  setTargetAtTime(target: number, startTime: number, timeConstant: number): unknown;
}
interface Node {
  connect(target: Node | Param): unknown;
  disconnect(): void;
}
interface Scheduled extends Node {
  start(when?: number): void;
  stop(when?: number): void;
}
export interface AudioContextLike {
  readonly currentTime: number;
  readonly sampleRate: number;
  readonly destination: Node;
  resume(): Promise<void>;
  createGain(): Node & { gain: Param };
  createBiquadFilter(): Node & { type: string; frequency: Param };
  createOscillator(): Scheduled & { frequency: Param };
  createBuffer(channels: number, length: number, sampleRate: number): { getChannelData(channel: number): Float32Array };
  createBufferSource(): Scheduled & { buffer: unknown; loop: boolean };
}

export interface AmbientEngineDeps {
  createContext: () => AudioContextLike;
  random?: RandomSource;
  setTimeout?: (fn: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
  setInterval?: (fn: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
}

export interface AmbientEngine {
  readonly current: AmbientKey | null;
  readonly volume: number;
  play(key: AmbientKey): void;
  stop(): void;
  setVolume(v: number): void;
  subscribe(listener: () => void): () => void;
}

interface Running {
  nodes: Node[];
  timers: unknown[];
}

export function createAmbientEngine(deps: AmbientEngineDeps): AmbientEngine {
  const random = deps.random ?? Math.random;
  const later = deps.setTimeout ?? ((fn, ms) => globalThis.setTimeout(fn, ms));
  const cancel = deps.clearTimeout ?? ((h) => globalThis.clearTimeout(h as number));
  const every = deps.setInterval ?? ((fn, ms) => globalThis.setInterval(fn, ms));
  const cancelEvery = deps.clearInterval ?? ((h) => globalThis.clearInterval(h as number));
  const listeners = new Set<() => void>();
  let ctx: AudioContextLike | null = null;
  let master: (Node & { gain: Param }) | null = null;
  let running: Running | null = null;
  let releasing: unknown = null;
  let current: AmbientKey | null = null;
  let volume = 0.5;
  const buffers = new Map<string, unknown>();

  const notify = () => listeners.forEach((l) => l());

  function context(): AudioContextLike {
    if (!ctx) {
      ctx = deps.createContext();
      master = ctx.createGain();
      master.gain.value = 0;
      master.connect(ctx.destination);
    }
    return ctx;
  }

  function buffer(kind: NoiseKind, seconds: number): unknown {
    const key = `${kind}:${seconds}`;
    const known = buffers.get(key);
    if (known) return known;
    const c = context();
    const length = Math.max(1, Math.round(c.sampleRate * seconds));
    const made = c.createBuffer(2, length, c.sampleRate);
    for (let channel = 0; channel < 2; channel++) made.getChannelData(channel).set(noiseChannel(kind, length, random));
    buffers.set(key, made);
    return made;
  }

  function teardown(): void {
    if (releasing !== null) {
      cancel(releasing);
      releasing = null;
    }
    if (!running) return;
    for (const t of running.timers) cancelEvery(t);
    for (const n of running.nodes) {
      try {
        (n as Partial<Scheduled>).stop?.();
      } catch {
        // A source that never started or already ended refuses a second stop.
      }
      n.disconnect();
    }
    running = null;
  }

  /** A chain from the first node to the last, kept for teardown. */
  function chain(run: Running, ...nodes: Node[]): void {
    nodes.slice(1).forEach((next, i) => nodes[i]!.connect(next));
    run.nodes.push(...nodes.filter((n) => n !== master));
  }

  function loop(run: Running, kind: NoiseKind): Scheduled {
    const c = context();
    const source = c.createBufferSource();
    source.buffer = buffer(kind, LOOP_SECONDS);
    source.loop = true;
    source.start();
    run.nodes.push(source);
    return source;
  }

  function filter(type: string, hz: number) {
    const f = context().createBiquadFilter();
    f.type = type;
    f.frequency.value = hz;
    return f;
  }

  function gain(value: number) {
    const g = context().createGain();
    g.gain.value = value;
    return g;
  }

  /** A short white-noise burst through a filter and a gain; it lets go of its nodes when done. */
  function burst(seconds: number, type: string, hz: number, level: number, delay = 0): void {
    const c = context();
    const source = c.createBufferSource();
    source.buffer = buffer("white", seconds);
    const f = filter(type, hz);
    const g = gain(level);
    source.connect(f);
    f.connect(g);
    g.connect(master!);
    const at = c.currentTime + delay;
    source.start(at);
    source.stop(at + seconds);
    later(() => [source, f, g].forEach((n) => n.disconnect()), (delay + seconds) * 1000 + 50);
  }

  function build(key: AmbientKey): Running {
    const c = context();
    const run: Running = { nodes: [], timers: [] };
    if (key === "brown") {
      chain(run, loop(run, "brown"), master!);
    } else if (key === "rain") {
      chain(run, loop(run, "pink"), filter("highpass", 400), filter("lowpass", 6000), master!);
      run.timers.push(
        every(() => {
          if (random() < 0.55) burst(0.05, "bandpass", 1500 + 2500 * random(), 0.08 + 0.1 * random());
        }, 120),
      );
    } else if (key === "ocean") {
      const swell = gain(0.55);
      chain(run, loop(run, "brown"), filter("lowpass", 900), swell, master!);
      const wave = c.createOscillator();
      wave.frequency.value = 0.09;
      const depth = gain(0.45);
      wave.connect(depth);
      depth.connect(swell.gain);
      wave.start();
      run.nodes.push(wave, depth);
    } else {
      chain(run, loop(run, "brown"), filter("lowpass", 500), gain(0.7), master!);
      run.timers.push(
        every(() => {
          const attempts = random() < 0.3 ? 2 : 1;
          for (let i = 0; i < attempts; i++) {
            if (random() < 0.45) burst(0.02, "highpass", 2000 + 3000 * random(), 0.15 + 0.35 * random(), 0.1 * random());
          }
        }, 140),
      );
    }
    return run;
  }

  return {
    get current() {
      return current;
    },
    get volume() {
      return volume;
    },
    play(key) {
      const c = context();
      void c.resume().catch(() => {});
      teardown();
      const now = c.currentTime;
      master!.gain.setTargetAtTime(0, now, 0.01);
      running = build(key);
      master!.gain.setTargetAtTime(volume * MASTER_SCALE, now + 0.05, 0.4);
      current = key;
      notify();
    },
    stop() {
      if (ctx && master) master.gain.setTargetAtTime(0, ctx.currentTime, 0.15);
      current = null;
      if (releasing !== null) cancel(releasing);
      releasing = later(() => {
        releasing = null;
        teardown();
      }, STOP_RELEASE_MS);
      notify();
    },
    setVolume(v) {
      volume = Math.max(0, Math.min(1, Number.isFinite(v) ? v : 0));
      if (current && ctx && master) master.gain.setTargetAtTime(volume * MASTER_SCALE, ctx.currentTime, 0.1);
      notify();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

let shared: AmbientEngine | null = null;

/** The page's one engine, over the browser's audio context. */
export function ambientEngine(): AmbientEngine {
  if (!shared) {
    shared = createAmbientEngine({
      createContext: () => {
        const Ctor = (globalThis as { AudioContext?: new () => AudioContextLike; webkitAudioContext?: new () => AudioContextLike }).AudioContext ??
          (globalThis as { webkitAudioContext?: new () => AudioContextLike }).webkitAudioContext;
        if (!Ctor) throw new Error("no Web Audio");
        return new Ctor();
      },
    });
  }
  return shared;
}
