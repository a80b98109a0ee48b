import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setDatabase } from "..";
import { shopItem } from "../../engines/focus";
import { todayString } from "../../lib/dates";
import { createMemoryDatabase, type MemoryDatabase } from "../memoryDatabase";
import {
  addFocusTask,
  beginBreak,
  buyItem,
  checkpointFocus,
  createFocus,
  finishFocus,
  listFocusTasks,
  loadCurrentFocus,
  loadFocusStats,
  pauseOnLoad,
  startFocus,
  studiedDaysThisWeek,
  studyMinutesByDay,
  toggleFocusTask,
  type FocusSession,
} from ".";

let db: MemoryDatabase;

beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
});

afterEach(() => db.close());

function rows(sql: string): Record<string, unknown>[] {
  return db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];
}

const T0 = Date.parse("2026-10-14T07:00:00.000Z");

async function current(): Promise<FocusSession> {
  const s = await loadCurrentFocus();
  if (!s) throw new Error("no current session");
  return s;
}

async function seedBones(amount: number) {
  await db.execute("INSERT INTO rewards (amount, reason) VALUES (?1, 'seed')", [amount]);
}

describe("buying", () => {
  const hat = shopItem("partyhat")!;

  it("spends the exact balance to zero and records the item and its activity line", async () => {
    await seedBones(20);
    await buyItem(hat, 20, "Moxel");
    expect((await loadFocusStats()).bones).toBe(0);
    expect(rows("SELECT item_key FROM owned_items")).toEqual([{ item_key: "partyhat" }]);
    expect(rows("SELECT kind, entity, entity_id, summary FROM activity")).toEqual([
      { kind: "shop", entity: "owned_items", entity_id: null, summary: "Bought Party hat for 20 bones" },
    ]);
  });

  it("refuses a second purchase of the same item by the companion's name", async () => {
    await seedBones(50);
    await buyItem(hat, 20, "Biscuit");
    await expect(buyItem(hat, 20, "Biscuit")).rejects.toThrow("Biscuit already has the party hat.");
    expect((await loadFocusStats()).bones).toBe(30);
  });

  it("writes nothing when the balance falls short", async () => {
    await seedBones(19);
    await expect(buyItem(hat, 20, "Moxel")).rejects.toThrow("Not enough bones yet.");
    expect(rows("SELECT COUNT(*) AS n FROM rewards")).toEqual([{ n: 1 }]);
    expect(rows("SELECT COUNT(*) AS n FROM owned_items")).toEqual([{ n: 0 }]);
    expect(rows("SELECT COUNT(*) AS n FROM activity")).toEqual([{ n: 0 }]);
  });

  it("writes no item after a failed spend even when the last insert was an earlier purchase", async () => {
    await seedBones(20);
    await buyItem(hat, 20, "Moxel");
    // last_insert_rowid() now points at an activity row; the spend of the glasses fails.
    await expect(buyItem(shopItem("glasses")!, 25, "Moxel")).rejects.toThrow("Not enough bones yet.");
    expect(rows("SELECT item_key FROM owned_items")).toEqual([{ item_key: "partyhat" }]);
    expect(rows("SELECT COUNT(*) AS n FROM activity")).toEqual([{ n: 1 }]);
  });
});

describe("a session's life", () => {
  it("checkpoints, takes a break and finishes into a new study session with its rewards", async () => {
    const id = await createFocus({ title: "  Stoichiometry ", courseId: null, mode: "pomodoro25" });
    await addFocusTask(id, "Q1");
    await addFocusTask(id, " Q2 ");
    expect((await listFocusTasks(id)).map((t) => [t.text, t.sortOrder])).toEqual([
      ["Q1", 1],
      ["Q2", 2],
    ]);
    await startFocus(await current(), T0);
    await checkpointFocus(await current(), T0 + 30_000);
    expect(await current()).toMatchObject({ focusedMs: 30_000, resumedAt: "2026-10-14T07:00:30.000Z", startedAt: "2026-10-14T07:00:00.000Z" });
    await beginBreak(await current(), 5, T0 + 25 * 60_000);
    expect(await current()).toMatchObject({ status: "break", focusedMs: 25 * 60_000, blocksDone: 1, breakEndsAt: "2026-10-14T07:30:00.000Z" });
    await startFocus(await current(), T0 + 27 * 60_000);
    expect(await current()).toMatchObject({ status: "running", startedAt: "2026-10-14T07:00:00.000Z", breakEndsAt: null });

    const s = await current();
    await finishFocus(s, 75, [{ reason: "75 focused minutes", amount: 7 }, { reason: "A full hour of focus", amount: 5 }], ["hour-power"], T0 + 77 * 60_000);
    expect(await loadCurrentFocus()).toBeNull();
    const [study] = rows("SELECT id, title, status, actual_minutes, source FROM study_sessions");
    expect(study).toMatchObject({ title: "Stoichiometry", status: "done", actual_minutes: 75, source: "timer" });
    expect(rows(`SELECT status, focused_ms, bones_earned, study_session_id FROM focus_sessions WHERE id = ${id}`)).toEqual([
      { status: "finished", focused_ms: 75 * 60_000, bones_earned: 12, study_session_id: study!.id },
    ]);
    expect(rows("SELECT summary FROM activity")).toEqual([{ summary: "Focused 75 min on Stoichiometry and earned 12 bones" }]);
    const stats = await loadFocusStats(T0 + 78 * 60_000);
    expect(stats).toMatchObject({ bones: 12, totalFocusMinutes: 75, sessionsToday: 1, finishedSessions: 1 });
    expect([...stats.badges]).toEqual(["hour-power"]);
  });

  it("marks the linked planned session done instead of adding one", async () => {
    await db.execute("INSERT INTO study_sessions (id, title, planned_date, planned_minutes) VALUES (7, 'Read ch. 3', '2026-10-14', 45)");
    const id = await createFocus({ title: "", courseId: null, mode: "open", plannedSessionId: 7 });
    await startFocus(await current(), T0);
    await finishFocus(await current(), 40, [{ reason: "40 focused minutes", amount: 4 }], [], T0 + 40 * 60_000 + 5_000);
    expect(rows("SELECT id, status, actual_minutes FROM study_sessions")).toEqual([{ id: 7, status: "done", actual_minutes: 40 }]);
    expect(rows(`SELECT study_session_id, focused_ms FROM focus_sessions WHERE id = ${id}`)).toEqual([{ study_session_id: 7, focused_ms: 2_405_000 }]);
    expect(rows("SELECT summary FROM activity")).toEqual([{ summary: "Focused 40 min on a session and earned 4 bones" }]);
  });

  it.each([
    ["a later day", "2026-10-16"],
    ["an earlier day", "2026-10-12"],
    ["today", "2026-10-14"],
  ])("counts a focus block on a session planned for %s on the day it ran", async (_when, planned) => {
    await db.execute("INSERT INTO study_sessions (id, title, planned_date, planned_minutes) VALUES (7, 'Read ch. 3', ?1, 45)", [planned]);
    await createFocus({ title: "", courseId: null, mode: "open", plannedSessionId: 7 });
    await startFocus(await current(), T0);
    await finishFocus(await current(), 40, [], [], T0 + 40 * 60_000);
    const ranOn = todayString(new Date(T0 + 40 * 60_000));
    expect(rows("SELECT planned_date, status FROM study_sessions")).toEqual([{ planned_date: ranOn, status: "done" }]);
    expect(await studyMinutesByDay(ranOn, ranOn)).toEqual({ [ranOn]: 40 });
  });

  it("logs nothing for a session under a minute, yet counts it as finished today", async () => {
    await createFocus({ title: "Quick", courseId: null, mode: "pomodoro25" });
    await startFocus(await current(), T0);
    await finishFocus(await current(), 0, [], [], T0 + 30_000);
    expect(rows("SELECT COUNT(*) AS n FROM study_sessions")).toEqual([{ n: 0 }]);
    // The feed agrees with "nothing was logged": no "Focused 0 min on Quick".
    expect(rows("SELECT COUNT(*) AS n FROM activity")).toEqual([{ n: 0 }]);
    expect((await loadFocusStats(T0 + 60_000)).sessionsToday).toBe(1);
  });

  it("pauses a session found running at start-up at its last checkpoint", async () => {
    await createFocus({ title: "", courseId: null, mode: "pomodoro25" });
    await startFocus(await current(), T0);
    await checkpointFocus(await current(), T0 + 60_000);
    await pauseOnLoad(await current());
    expect(await current()).toMatchObject({ status: "paused", focusedMs: 60_000, resumedAt: null });
  });

  it("toggles a to-do both ways", async () => {
    const id = await createFocus({ title: "", courseId: null, mode: "pomodoro25" });
    await addFocusTask(id, "Read");
    const [task] = await listFocusTasks(id);
    await toggleFocusTask(task!);
    expect((await listFocusTasks(id))[0]!.done).toBe(1);
    await toggleFocusTask((await listFocusTasks(id))[0]!);
    expect((await listFocusTasks(id))[0]!.done).toBe(0);
  });

  it("lists each studied day of this week once", async () => {
    await db.execute(
      `INSERT INTO study_sessions (title, planned_date, status, actual_minutes) VALUES
       ('a', '2026-10-12', 'done', 30), ('b', '2026-10-12', 'done', 20), ('c', '2026-10-13', 'done', 0),
       ('d', '2026-10-11', 'done', 50), ('e', '2026-10-14', 'planned', NULL)`,
    );
    expect(await studiedDaysThisWeek(new Date(2026, 9, 14, 9).getTime())).toEqual(["2026-10-12"]);
  });
});
