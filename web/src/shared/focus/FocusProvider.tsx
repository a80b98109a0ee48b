// The single live focus session of the app: its clock, checkpoints, automatic breaks with the chime
// and notifications, finishing with rewards, and quick start from anywhere in the app.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useNavigation, useSettings } from "../../context";
import {
  abandonFocus,
  beginBreak,
  checkpointFocus,
  createFocus,
  finishFocus,
  listFocusTasks,
  loadCurrentFocus,
  loadFocusStats,
  pauseFocus,
  pauseOnLoad,
  replaceSetupFocus,
  startFocus,
  studiedDaysThisWeek,
  type FocusSession,
  type FocusStats,
  type FocusTask,
} from "../../data/entities";
import { errorMessage } from "../../data/errors";
import { useQuery } from "../../data/useQuery";
import {
  badgeLine,
  blockState,
  earnedBadges,
  estimateBones,
  levelFor,
  modeOf,
  nextTickDelayMs,
  sessionRewards,
  totalOf,
  type FocusModeKey,
  type RewardLine,
} from "../../engines/focus";
import { todayString } from "../../lib/dates";
import { notifications } from "../../platform";
import { useToast } from "../../ui";
import { playChime } from "./chime";

export const CHECKPOINT_MS = 30_000;

export const focusTexts = {
  pausedOnLoad: "Your focus session was paused when Quillbee closed. Press resume to continue.",
  finishFirst: "Finish your current focus session first.",
  breakTitle: "Break time",
  breakBody: (minutes: number) => `Nice block. Take ${minutes} minutes.`,
  breakOverTitle: "Break’s over",
  breakOverBody: "Ready for the next block?",
};

export interface Celebration {
  minutes: number;
  lines: RewardLine[];
  total: number;
  badges: { name: string; description: string; bones: number }[];
  levelBefore: number;
  levelAfter: number;
  levelTitle: string;
}

export interface FocusSetup {
  title: string;
  courseId: number | null;
  mode: FocusModeKey;
  plannedSessionId?: number | null;
}

export interface QuickStart {
  title: string;
  courseId: number | null;
  plannedSessionId?: number | null;
  /**
   * Who tells the student that a started session stands in the way: by default the Focus page and
   * a toast; "caller" leaves it to the caller (a dialog that keeps what was typed), given "busy".
   */
  refusal?: "toast" | "caller";
}

/** How a quick start ended: a session started, one already running refused it, or a write failed (toasted). */
export type QuickStartOutcome = "started" | "busy" | "failed";

export interface FocusValue {
  focus: FocusSession | null;
  tasks: FocusTask[];
  stats: FocusStats | null;
  now: number;
  focusedMs: number;
  blockMs: number;
  blockLengthMs: number | null;
  breakRemainingMs: number;
  liveBones: number;
  setup: (s: FocusSetup) => Promise<number>;
  start: () => Promise<void>;
  pause: () => Promise<void>;
  finish: () => Promise<void>;
  discard: () => Promise<void>;
  quickStart: (q: QuickStart) => Promise<QuickStartOutcome>;
  celebration: Celebration | null;
  clearCelebration: () => void;
}

const FocusContext = createContext<FocusValue | null>(null);

export function useFocus(): FocusValue {
  const value = useContext(FocusContext);
  if (!value) throw new Error("useFocus outside provider");
  return value;
}

const NO_TASKS: FocusTask[] = [];

/** A notification that cannot be shown is not a failure of what caused it. */
function notify(title: string, body: string): void {
  notifications.send(title, body).catch(() => {});
}

function localHour(iso: string | null, fallback: number): number {
  const at = iso ? Date.parse(iso) : NaN;
  return new Date(Number.isNaN(at) ? fallback : at).getHours();
}

export function FocusProvider({ children }: { children?: ReactNode }) {
  const toast = useToast();
  const { settings } = useSettings();
  const { navigate } = useNavigation();
  const sessionQuery = useQuery<FocusSession | null>(["focus_sessions"], loadCurrentFocus);
  const focus = sessionQuery.data ?? null;
  const focusId = focus?.id ?? null;
  const tasksQuery = useQuery<FocusTask[]>(
    ["focus_tasks", "focus_sessions"],
    () => (focusId === null ? Promise.resolve(NO_TASKS) : listFocusTasks(focusId)),
    [focusId],
  );
  const statsQuery = useQuery<FocusStats>(["rewards", "owned_items", "focus_sessions"], () => loadFocusStats());
  const [now, setNow] = useState(() => Date.now());
  const [celebration, setCelebration] = useState<Celebration | null>(null);

  const chimeOn = settings.focus.chime;
  const focusRef = useRef(focus);
  focusRef.current = focus;
  const fail = useCallback((e: unknown) => toast.show(errorMessage(e), { tone: "error" }), [toast]);

  // A session still running when the app starts was interrupted by a close.
  const loadChecked = useRef(false);
  const interrupted = useRef<string | null>(null);
  useEffect(() => {
    if (loadChecked.current || sessionQuery.data === undefined) return;
    loadChecked.current = true;
    const s = sessionQuery.data;
    if (s?.status !== "running") return;
    // Until the pause is read back, the stale running row must not start a break either.
    interrupted.current = `${s.id}:${s.resumedAt}`;
    pauseOnLoad(s).then(() => toast.show(focusTexts.pausedOnLoad), fail);
  }, [sessionQuery.data, toast, fail]);

  const status = focus?.status;
  const ticking = status === "running" || status === "break";
  // Every second while the timer shows; otherwise at the turn of each minute, so that the den's
  // "Recent bones" age and its daily deal changes at midnight with no session running.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const tick = () => {
      const at = Date.now();
      setNow(at);
      timer = setTimeout(tick, nextTickDelayMs(at, ticking));
    };
    tick();
    return () => clearTimeout(timer);
  }, [ticking, focusId]);

  useEffect(() => {
    if (status !== "running" || !loadChecked.current) return;
    const timer = setInterval(() => {
      const s = focusRef.current;
      // The next checkpoint catches up after a failed one.
      if (s?.status === "running") checkpointFocus(s).catch(() => {});
    }, CHECKPOINT_MS);
    return () => clearInterval(timer);
  }, [status, focusId]);

  const clock = focus ? blockState(focus, now) : null;

  // Block end: one break per block. The key is the block that ended, so the re-render before the
  // break's write has been read back does not begin a second one.
  const breakBegun = useRef<string | null>(null);
  const blockEnded = clock?.blockEnded === true && loadChecked.current;
  useEffect(() => {
    const s = focusRef.current;
    if (!blockEnded || !s || interrupted.current === `${s.id}:${s.resumedAt}`) return;
    const key = `${s.id}:${s.blocksDone}`;
    if (breakBegun.current === key) return;
    breakBegun.current = key;
    const minutes = modeOf(s.mode).breakMinutes;
    beginBreak(s, minutes).then(() => {
      if (chimeOn) playChime();
      notify(focusTexts.breakTitle, focusTexts.breakBody(minutes));
    }, fail);
  }, [blockEnded, chimeOn, fail]);

  // Break end: signalled once per break_ends_at; the session waits on the break until started.
  const breakSignalled = useRef<string | null>(null);
  const breakOver = clock?.breakOver === true ? (focus?.breakEndsAt ?? null) : null;
  useEffect(() => {
    if (breakOver === null || breakSignalled.current === breakOver) return;
    breakSignalled.current = breakOver;
    if (chimeOn) playChime();
    notify(focusTexts.breakOverTitle, focusTexts.breakOverBody);
  }, [breakOver, chimeOn]);

  const setup = useCallback(async ({ title, courseId, mode, plannedSessionId = null }: FocusSetup): Promise<number> => {
    const current = await loadCurrentFocus();
    if (current) return current.id;
    return createFocus({ title, courseId, mode, plannedSessionId });
  }, []);

  const start = useCallback(async () => {
    try {
      const s = await loadCurrentFocus();
      if (s) await startFocus(s);
    } catch (e) {
      fail(e);
    }
  }, [fail]);

  const pause = useCallback(async () => {
    try {
      const s = await loadCurrentFocus();
      if (s?.status === "running") await pauseFocus(s);
    } catch (e) {
      fail(e);
    }
  }, [fail]);

  const discard = useCallback(async () => {
    try {
      const s = await loadCurrentFocus();
      if (s) await abandonFocus(s);
    } catch (e) {
      fail(e);
    }
  }, [fail]);

  const finish = useCallback(async () => {
    try {
      const s = await loadCurrentFocus();
      if (!s) return;
      const at = Date.now();
      const minutes = Math.floor(blockState(s, at).focusedMs / 60_000);
      const [tasks, stats] = await Promise.all([listFocusTasks(s.id), loadFocusStats(at)]);
      const done = tasks.filter((t) => t.done).length;
      const lines = sessionRewards({ focusedMinutes: minutes, tasksTotal: tasks.length, tasksDone: done, firstSessionToday: stats.sessionsToday === 0 });
      const badges =
        minutes >= 1
          ? earnedBadges(
              {
                minutes,
                startHour: localHour(s.startedAt, at),
                endHour: new Date(at).getHours(),
                tasksDone: done,
                finishedSessions: stats.finishedSessions + 1,
                totalMinutes: stats.totalFocusMinutes + minutes,
                studiedDays: await studiedDaysThisWeek(at),
                today: todayString(new Date(at)),
              },
              stats.badges,
            )
          : [];
      const allLines = [...lines, ...badges.map(badgeLine)];
      await finishFocus(s, minutes, allLines, badges.map((b) => b.key), at);
      const after = levelFor(stats.totalFocusMinutes + minutes);
      setCelebration({
        minutes,
        lines: allLines,
        total: totalOf(allLines),
        badges: badges.map(({ name, description, bones }) => ({ name, description, bones })),
        levelBefore: levelFor(stats.totalFocusMinutes).level,
        levelAfter: after.level,
        levelTitle: after.title,
      });
    } catch (e) {
      fail(e);
    }
  }, [fail]);

  const defaultMode = settings.focus.mode;
  const quickStart = useCallback(
    async ({ title, courseId, plannedSessionId = null, refusal = "toast" }: QuickStart): Promise<QuickStartOutcome> => {
      try {
        const current = await loadCurrentFocus();
        if (current && current.status !== "setup") {
          if (refusal === "toast") {
            navigate({ name: "focus" });
            toast.show(focusTexts.finishFirst);
          }
          return "busy";
        }
        const fresh = { title, courseId, mode: modeOf(defaultMode).key, plannedSessionId };
        // A session still being set up gives way, but its to-dos come along to the new one.
        if (current) await replaceSetupFocus(current, fresh);
        else await createFocus(fresh);
        const created = await loadCurrentFocus();
        if (created) await startFocus(created);
        navigate({ name: "focus" });
        return "started";
      } catch (e) {
        fail(e);
        return "failed";
      }
    },
    [defaultMode, navigate, toast, fail],
  );

  const clearCelebration = useCallback(() => setCelebration(null), []);
  const tasks = tasksQuery.data ?? NO_TASKS;
  const stats = statsQuery.data ?? null;

  const value = useMemo<FocusValue>(
    () => ({
      focus,
      tasks,
      stats,
      now,
      focusedMs: clock?.focusedMs ?? 0,
      blockMs: clock?.blockMs ?? 0,
      blockLengthMs: clock?.blockLengthMs ?? null,
      breakRemainingMs: clock?.breakRemainingMs ?? 0,
      liveBones: estimateBones((clock?.focusedMs ?? 0) / 60_000),
      setup,
      start,
      pause,
      finish,
      discard,
      quickStart,
      celebration,
      clearCelebration,
    }),
    [focus, tasks, stats, now, clock?.focusedMs, clock?.blockMs, clock?.blockLengthMs, clock?.breakRemainingMs, setup, start, pause, finish, discard, quickStart, celebration, clearCelebration],
  );
  return <FocusContext.Provider value={value}>{children}</FocusContext.Provider>;
}
