// The soft two-note chime at a block's or a break's end, through Web Audio. A page without audio,
// or one whose audio the browser will not start, stays silent: a chime never fails an action.

type AudioContextClass = new () => AudioContext;

function audioContextClass(): AudioContextClass | undefined {
  const w = globalThis as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  return w.AudioContext ?? w.webkitAudioContext;
}

/** Hz of each tone and its start after the first, in seconds. */
export const CHIME_TONES: readonly [number, number][] = [
  [660, 0],
  [880, 0.22],
];

export function playChime(make: AudioContextClass | undefined = audioContextClass()): void {
  if (!make) return;
  try {
    const ctx = new make();
    const t0 = ctx.currentTime;
    for (const [hz, offset] of CHIME_TONES) {
      const start = t0 + offset;
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = "sine";
      osc.frequency.value = hz;
      gain.gain.setValueAtTime(0.0001, start);
      gain.gain.exponentialRampToValueAtTime(0.18, start + 0.02);
      gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.9);
      osc.connect(gain);
      gain.connect(ctx.destination);
      osc.start(start);
      osc.stop(start + 1);
    }
    setTimeout(() => {
      ctx.close().catch(() => {});
    }, 1600);
  } catch {
    // no sound this time
  }
}
