// The clock of a focus session: modes, focused time at an instant, the block/break position and the
// timer's text. Pure: every instant is passed in (ms since the epoch), every duration is in ms.

export type FocusModeKey = "pomodoro25" | "pomodoro50" | "open";
export type FocusStatus = "setup" | "running" | "paused" | "break" | "finished" | "abandoned";

export interface FocusMode {
  key: FocusModeKey;
  label: string;
  /** null: the mode counts up without blocks. */
  focusMinutes: number | null;
  breakMinutes: number;
}

export const focusModes: readonly FocusMode[] = [
  { key: "pomodoro25", label: "Pomodoro 25 / 5", focusMinutes: 25, breakMinutes: 5 },
  { key: "pomodoro50", label: "Deep 50 / 10", focusMinutes: 50, breakMinutes: 10 },
  { key: "open", label: "Open", focusMinutes: null, breakMinutes: 0 },
];

/** The mode of a stored key; a key that is not in the table reads as the 25-minute pomodoro. */
export function modeOf(key: string | null | undefined): FocusMode {
  return focusModes.find((m) => m.key === key) ?? focusModes[0]!;
}

/** The fields of a session row that its clock reads. */
export interface FocusClockFields {
  status: FocusStatus | string;
  focusedMs: number;
  resumedAt: string | null;
  breakEndsAt: string | null;
  blocksDone: number;
  mode: string;
}

/** Focused ms at `at`: the stored total plus, while running, the stretch since resumed_at (never negative). */
export function focusedMsAt(session: Pick<FocusClockFields, "status" | "focusedMs" | "resumedAt">, at: number): number {
  const base = session.focusedMs;
  if (session.status !== "running" || !session.resumedAt) return base;
  const resumed = Date.parse(session.resumedAt);
  if (Number.isNaN(resumed)) return base;
  return base + Math.max(0, at - resumed);
}

export interface BlockState {
  focusedMs: number;
  /** Focused ms inside the current block; all focused time in open mode. */
  blockMs: number;
  /** Block length in ms; null in open mode. */
  blockLengthMs: number | null;
  /** Break ms left (0 when not on a break or when the break has run out). */
  breakRemainingMs: number;
  breakLengthMs: number;
  /** Running in a timed mode with a whole block focused since the last break: time for a break. */
  blockEnded: boolean;
  /** On a break whose end has come. */
  breakOver: boolean;
}

export function blockState(session: FocusClockFields, at: number): BlockState {
  const mode = modeOf(session.mode);
  const focusedMs = focusedMsAt(session, at);
  const blockLengthMs = mode.focusMinutes === null ? null : mode.focusMinutes * 60_000;
  const blockMs = blockLengthMs === null ? focusedMs : Math.max(0, focusedMs - session.blocksDone * blockLengthMs);
  const onBreak = session.status === "break";
  const ends = onBreak && session.breakEndsAt ? Date.parse(session.breakEndsAt) : NaN;
  const breakRemainingMs = onBreak && !Number.isNaN(ends) ? Math.max(0, ends - at) : 0;
  return {
    focusedMs,
    blockMs,
    blockLengthMs,
    breakRemainingMs,
    breakLengthMs: mode.breakMinutes * 60_000,
    blockEnded: session.status === "running" && blockLengthMs !== null && blockMs >= blockLengthMs,
    breakOver: onBreak && breakRemainingMs === 0,
  };
}

/** Whole seconds of `ms` (never negative): "H:MM:SS" from one hour up, else "MM:SS". */
export function timerText(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  const two = (n: number) => String(n).padStart(2, "0");
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}`;
}

/** The provider's clock while a session runs or rests: the timer shows seconds. */
export const FAST_TICK_MS = 1_000;
const MINUTE_MS = 60_000;

/**
 * How long the provider's clock waits before its next tick. While a session runs or is on a break
 * the timer needs every second. Otherwise the clock still moves on, at the turn of each minute:
 * relative times ("2 h ago") age, and the daily deal changes exactly at local midnight, which is
 * always the turn of a minute.
 */
export function nextTickDelayMs(now: number, sessionTicking: boolean): number {
  if (sessionTicking) return FAST_TICK_MS;
  const intoMinute = ((now % MINUTE_MS) + MINUTE_MS) % MINUTE_MS;
  return MINUTE_MS - intoMinute;
}
