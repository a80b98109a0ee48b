// Storage operations for focus sessions, their to-dos, the bones ledger and the companion's owned
// items. The rules that decide what is written (bones, badges, prices) live in engines/focus; this
// module only reads and writes. Every instant the interface writes here comes from the caller's
// clock (`at`, ms since the epoch) as a UTC ISO text with milliseconds, so a restart can recompute
// the session's clock from the row alone.
import { todayString, weekStart } from "../../lib/dates";
import { focusedMsAt, type FocusModeKey, type FocusStatus, type RewardLine, type ShopItem } from "../../engines/focus";
import { activityText } from "../activity";
import { ref, type Statement } from "../db";
import { one, select, transact } from "../queries";
import { activityRow, NOW_SQL } from "../rows";
import { utcNow } from "./common";
import { studyMinutesByDay } from "./study";

export interface FocusSession {
  id: number;
  title: string;
  courseId: number | null;
  plannedSessionId: number | null;
  mode: FocusModeKey | string;
  status: FocusStatus;
  focusedMs: number;
  resumedAt: string | null;
  breakEndsAt: string | null;
  blocksDone: number;
  bonesEarned: number;
  studySessionId: number | null;
  startedAt: string | null;
  endedAt: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface FocusTask {
  id: number;
  focusId: number;
  text: string;
  done: number;
  sortOrder: number;
}

export interface RewardRow {
  id: number;
  at: string;
  amount: number;
  reason: string;
  focusId: number | null;
}

export interface FocusStats {
  bones: number;
  /** Focused minutes of all finished sessions (a real number). */
  totalFocusMinutes: number;
  sessionsToday: number;
  /** Finished sessions of at least one focused minute. */
  finishedSessions: number;
  /** Owned shop item keys. */
  owned: Set<string>;
  /** Owned badge keys, without their "badge:" prefix. */
  badges: Set<string>;
}

export const BADGE_PREFIX = "badge:";
const FOCUS = "focus_sessions";
const TASKS = "focus_tasks";

function iso(at: number): string {
  return new Date(at).toISOString();
}

const ACTIVE = "status IN ('setup','running','paused','break')";

export function loadCurrentFocus(): Promise<FocusSession | null> {
  return one<FocusSession>(`SELECT * FROM focus_sessions WHERE ${ACTIVE} ORDER BY id DESC LIMIT 1`);
}

export interface NewFocus {
  title: string;
  courseId: number | null;
  mode: FocusModeKey;
  plannedSessionId?: number | null;
}

export async function createFocus(f: NewFocus): Promise<number> {
  const [inserted] = await transact(
    [
      {
        sql: "INSERT INTO focus_sessions (title, course_id, mode, planned_session_id) VALUES (?1, ?2, ?3, ?4)",
        params: [f.title.trim(), f.courseId ?? null, f.mode, f.plannedSessionId ?? null],
      },
    ],
    FOCUS,
  );
  return inserted!.lastInsertId;
}

/**
 * Starts over from a session still being set up: the new session takes the old one's to-dos, and the
 * old one is abandoned, in one transaction, so the to-dos are never left behind on an abandoned row.
 * A session that was started meanwhile is neither abandoned nor robbed of its to-dos.
 */
export async function replaceSetupFocus(old: Pick<FocusSession, "id">, f: NewFocus, at = Date.now()): Promise<number> {
  const [inserted] = await transact(
    [
      {
        sql: "INSERT INTO focus_sessions (title, course_id, mode, planned_session_id) VALUES (?1, ?2, ?3, ?4)",
        params: [f.title.trim(), f.courseId ?? null, f.mode, f.plannedSessionId ?? null],
      },
      {
        sql: `UPDATE focus_tasks SET focus_id = ?1
              WHERE focus_id = ?2 AND EXISTS (SELECT 1 FROM focus_sessions WHERE id = ?2 AND status = 'setup')`,
        params: [ref(0), old.id],
      },
      updateFocus(old.id, "status = 'abandoned', ended_at = ?1, resumed_at = NULL", [iso(at)], " AND status = 'setup'"),
    ],
    FOCUS,
    TASKS,
  );
  return inserted!.lastInsertId;
}

export interface FocusSetupPatch {
  title?: string;
  courseId?: number | null;
  mode?: FocusModeKey;
}

export async function updateFocusSetup(id: number, patch: FocusSetupPatch): Promise<void> {
  const sets: string[] = [];
  const params: (string | number | null)[] = [];
  const put = (column: string, value: string | number | null) => {
    params.push(value);
    sets.push(`${column} = ?${params.length}`);
  };
  if (patch.title !== undefined) put("title", patch.title.trim());
  if (patch.courseId !== undefined) put("course_id", patch.courseId);
  if (patch.mode !== undefined) put("mode", patch.mode);
  if (sets.length === 0) return;
  params.push(id);
  await transact([{ sql: `UPDATE focus_sessions SET ${sets.join(", ")}, updated_at = ${NOW_SQL} WHERE id = ?${params.length}`, params }], FOCUS);
}

/** One UPDATE of the session row that also stamps updated_at. */
function updateFocus(id: number, assignments: string, params: (string | number | null)[], extraWhere = ""): Statement {
  return {
    sql: `UPDATE focus_sessions SET ${assignments}, updated_at = ${NOW_SQL} WHERE id = ?${params.length + 1}${extraWhere}`,
    params: [...params, id],
  };
}

async function write(statement: Statement): Promise<void> {
  await transact([statement], FOCUS);
}

export function startFocus(s: FocusSession, at = Date.now()): Promise<void> {
  const now = iso(at);
  return write(updateFocus(s.id, "status = 'running', resumed_at = ?1, started_at = COALESCE(started_at, ?1), break_ends_at = NULL", [now]));
}

export function pauseFocus(s: FocusSession, at = Date.now()): Promise<void> {
  return write(updateFocus(s.id, "status = 'paused', focused_ms = ?1, resumed_at = NULL", [Math.round(focusedMsAt(s, at))]));
}

export function beginBreak(s: FocusSession, breakMinutes: number, at = Date.now()): Promise<void> {
  return write(
    updateFocus(s.id, "status = 'break', focused_ms = ?1, resumed_at = NULL, break_ends_at = ?2, blocks_done = blocks_done + 1", [
      Math.round(focusedMsAt(s, at)),
      iso(at + breakMinutes * 60_000),
    ]),
  );
}

/** Folds the running stretch into focused_ms, so a closed window loses at most the time since. */
export async function checkpointFocus(s: FocusSession, at = Date.now()): Promise<void> {
  if (s.status !== "running") return;
  await write(updateFocus(s.id, "focused_ms = ?1, resumed_at = ?2", [Math.round(focusedMsAt(s, at)), iso(at)], " AND status = 'running'"));
}

/**
 * A session found running at start-up was interrupted by a close: it stops at its last checkpoint,
 * because the time since then cannot be told from time the app was not open.
 */
export async function pauseOnLoad(s: FocusSession): Promise<void> {
  if (s.status !== "running") return;
  await write(updateFocus(s.id, "status = 'paused', resumed_at = NULL", [], " AND status = 'running'"));
}

export function abandonFocus(s: Pick<FocusSession, "id">, at = Date.now()): Promise<void> {
  return write(updateFocus(s.id, "status = 'abandoned', ended_at = ?1, resumed_at = NULL", [iso(at)]));
}

/**
 * Ends the session with its rewards in one transaction: the study time it logs, one ledger row per
 * line, the badges, the session row and the activity line.
 */
export async function finishFocus(
  s: FocusSession,
  minutes: number,
  lines: readonly RewardLine[],
  badgeKeys: readonly string[],
  at = Date.now(),
): Promise<void> {
  const statements: Statement[] = [];
  const stamp = utcNow(new Date(at));
  const total = lines.reduce((sum, l) => sum + l.amount, 0);
  let studyId: number | ReturnType<typeof ref> | null = null;
  if (minutes >= 1) {
    if (s.plannedSessionId !== null) {
      // The planned study session this block worked on is done now. Written here as plain SQL so the
      // whole finish stays one transaction; the study module owns the rest of that table's rules.
      // The block ran today, so that is the day it counts on, whichever day it was planned for.
      statements.push({
        sql: "UPDATE study_sessions SET status = 'done', actual_minutes = ?1, completed_at = ?3, updated_at = ?3, planned_date = ?4 WHERE id = ?2",
        params: [minutes, s.plannedSessionId, stamp, todayString(new Date(at))],
      });
      studyId = s.plannedSessionId;
    } else {
      statements.push({
        sql: `INSERT INTO study_sessions (title, course_id, planned_date, status, actual_minutes, completed_at, source)
              VALUES (?1, ?2, ?3, 'done', ?4, ?5, 'timer')`,
        params: [s.title.trim() || "Focus session", s.courseId, todayString(new Date(at)), minutes, stamp],
      });
      studyId = ref(0);
    }
  }
  for (const line of lines) {
    statements.push({ sql: "INSERT INTO rewards (amount, reason, focus_id) VALUES (?1, ?2, ?3)", params: [line.amount, line.reason, s.id] });
  }
  for (const key of badgeKeys) {
    statements.push({ sql: "INSERT OR IGNORE INTO owned_items (item_key) VALUES (?1)", params: [BADGE_PREFIX + key] });
  }
  statements.push(
    updateFocus(s.id, "status = 'finished', focused_ms = ?1, resumed_at = NULL, break_ends_at = NULL, ended_at = ?2, bones_earned = ?3", [
      Math.round(focusedMsAt(s, at)),
      iso(at),
      total,
    ]),
  );
  if (studyId !== null) {
    statements.push({ sql: "UPDATE focus_sessions SET study_session_id = ?1 WHERE id = ?2", params: [studyId, s.id] });
  }
  // Under a minute nothing is logged, so the feed says nothing either ("Focused 0 min" would be untrue).
  if (minutes >= 1) statements.push(activityRow("focus", FOCUS, s.id, activityText.focus(minutes, s.title.trim(), total), s.courseId));
  await transact(statements, FOCUS, "study_sessions", "rewards", "owned_items");
}

export function listFocusTasks(focusId: number): Promise<FocusTask[]> {
  return select<FocusTask>("SELECT * FROM focus_tasks WHERE focus_id = ?1 ORDER BY sort_order, id", [focusId]);
}

export async function addFocusTask(focusId: number, text: string): Promise<void> {
  await transact(
    [
      {
        sql: `INSERT INTO focus_tasks (focus_id, text, sort_order)
              VALUES (?1, ?2, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM focus_tasks WHERE focus_id = ?1))`,
        params: [focusId, text.trim()],
      },
    ],
    TASKS,
  );
}

export async function toggleFocusTask(task: Pick<FocusTask, "id" | "done">): Promise<void> {
  await transact([{ sql: "UPDATE focus_tasks SET done = ?1 WHERE id = ?2", params: [task.done ? 0 : 1, task.id] }], TASKS);
}

export async function deleteFocusTask(id: number): Promise<void> {
  await transact([{ sql: "DELETE FROM focus_tasks WHERE id = ?1", params: [id] }], TASKS);
}

/** The local day [start, end) as UTC ISO bounds, comparable with the stored millisecond instants. */
function dayBounds(day: string): [string, string] {
  const [y, m, d] = day.split("-").map(Number) as [number, number, number];
  return [new Date(y, m - 1, d).toISOString(), new Date(y, m - 1, d + 1).toISOString()];
}

export async function loadFocusStats(at = Date.now()): Promise<FocusStats> {
  const [from, to] = dayBounds(todayString(new Date(at)));
  const [bones, total, today, finished, owned] = await Promise.all([
    one<{ bones: number }>("SELECT COALESCE(SUM(amount), 0) AS bones FROM rewards"),
    one<{ ms: number }>("SELECT COALESCE(SUM(focused_ms), 0) AS ms FROM focus_sessions WHERE status = 'finished'"),
    one<{ n: number }>("SELECT COUNT(*) AS n FROM focus_sessions WHERE status = 'finished' AND ended_at >= ?1 AND ended_at < ?2", [from, to]),
    one<{ n: number }>("SELECT COUNT(*) AS n FROM focus_sessions WHERE status = 'finished' AND focused_ms >= 60000"),
    select<{ itemKey: string }>("SELECT item_key FROM owned_items"),
  ]);
  const items = new Set<string>();
  const badges = new Set<string>();
  for (const { itemKey } of owned) {
    if (itemKey.startsWith(BADGE_PREFIX)) badges.add(itemKey.slice(BADGE_PREFIX.length));
    else items.add(itemKey);
  }
  return {
    bones: bones?.bones ?? 0,
    totalFocusMinutes: (total?.ms ?? 0) / 60000,
    sessionsToday: today?.n ?? 0,
    finishedSessions: finished?.n ?? 0,
    owned: items,
    badges,
  };
}

/**
 * The days from this week's Monday to today with done study minutes, counted the way the study log
 * counts a day (the planned date, else the local day it was completed).
 */
export async function studiedDaysThisWeek(at = Date.now()): Promise<string[]> {
  const today = todayString(new Date(at));
  const minutes = await studyMinutesByDay(weekStart(today), today);
  return Object.keys(minutes).sort();
}

export function recentRewards(limit = 8): Promise<RewardRow[]> {
  return select<RewardRow>("SELECT * FROM rewards ORDER BY id DESC LIMIT ?1", [limit]);
}

export const shopTexts = {
  alreadyOwned: (companion: string, item: string) => `${companion} already has the ${item.toLowerCase()}.`,
  notEnough: "Not enough bones yet.",
  reason: (item: string) => `Bought ${item}`,
};

async function owns(key: string): Promise<boolean> {
  return (await one("SELECT 1 AS owned FROM owned_items WHERE item_key = ?1", [key])) !== null;
}

/**
 * The purchase. The balance check and the spend are one statement, so a balance that no longer
 * covers the price writes nothing. The item and the activity line each depend on the statement just
 * before them having inserted (`changes()` of the same connection), never on re-reading
 * last_insert_rowid(), which after the item's insert points at owned_items instead of rewards.
 */
export async function buyItem(item: Pick<ShopItem, "key" | "name" | "price">, price: number = item.price, companionName = "Moxel"): Promise<void> {
  if (await owns(item.key)) throw new Error(shopTexts.alreadyOwned(companionName, item.name));
  const reason = shopTexts.reason(item.name);
  await transact(
    [
      {
        sql: `INSERT INTO rewards (amount, reason) SELECT ?1, ?2
              WHERE (SELECT COALESCE(SUM(amount), 0) FROM rewards) >= ?3
                AND NOT EXISTS (SELECT 1 FROM owned_items WHERE item_key = ?4)`,
        params: [-price, reason, price, item.key],
      },
      {
        sql: `INSERT OR IGNORE INTO owned_items (item_key) SELECT ?1
              WHERE changes() = 1 AND (SELECT reason FROM rewards WHERE id = last_insert_rowid()) = ?2`,
        params: [item.key, reason],
      },
      {
        sql: "INSERT INTO activity (kind, entity, entity_id, course_id, summary) SELECT 'shop', 'owned_items', NULL, NULL, ?1 WHERE changes() = 1",
        params: [activityText.shop(item.name, price)],
      },
    ],
    "rewards",
    "owned_items",
  );
  if (!(await owns(item.key))) throw new Error(shopTexts.notEnough);
}
