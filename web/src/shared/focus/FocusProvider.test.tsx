import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { advance, closeApp, FIXED_NOW, openDatabase, renderApp, settle, toastTexts, type TestApp } from "../../test/testApp";
import { act } from "react";
import { useFocus, type FocusValue } from ".";

const sent = vi.hoisted(() => [] as [string, string][]);
vi.mock("../../platform", async (original) => {
  const actual = await original<typeof import("../../platform")>();
  return {
    ...actual,
    notifications: {
      ...actual.notifications,
      send: async (title: string, body: string) => void sent.push([title, body]),
    },
  };
});

let db: MemoryDatabase;
let focus: () => FocusValue;

function Probe() {
  const value = useFocus();
  focus = () => value;
  return null;
}

async function open(): Promise<TestApp> {
  const t = await renderApp(db, <Probe />);
  await settle();
  return t;
}

async function startNew(mode: "pomodoro25" | "open" = "pomodoro25") {
  await act(async () => {
    await focus().setup({ title: "Essay", courseId: null, mode });
  });
  await settle();
  await act(async () => focus().start());
  await settle();
}

/** Long stretches move a minute at a time, as the page would see them. */
async function advanceMinutes(minutes: number) {
  for (let i = 0; i < minutes; i++) await advance(60_000);
}

beforeEach(async () => {
  sent.length = 0;
  db = await openDatabase();
});
afterEach(() => closeApp(db));

describe("FocusProvider", () => {
  it("checkpoints the running time every 30 seconds", async () => {
    const t = await open();
    await startNew();
    await advance(29_000);
    expect(t.rows("SELECT focused_ms FROM focus_sessions")).toEqual([{ focused_ms: 0 }]);
    await advance(1_000);
    await settle();
    expect(t.rows("SELECT focused_ms, resumed_at FROM focus_sessions")).toEqual([
      { focused_ms: 30_000, resumed_at: new Date(FIXED_NOW.getTime() + 30_000).toISOString() },
    ]);
    expect(focus().focusedMs).toBe(30_000);
  });

  it("turns a finished block into a break with the notification, then signals the break's end once", async () => {
    const t = await open();
    await startNew();
    await advanceMinutes(25);
    await settle();
    expect(t.rows("SELECT status, blocks_done, focused_ms FROM focus_sessions")).toEqual([{ status: "break", blocks_done: 1, focused_ms: 25 * 60_000 }]);
    expect(sent).toEqual([["Break time", "Nice block. Take 5 minutes."]]);
    await advance(5 * 60_000 + 3_000);
    await settle();
    expect(sent).toEqual([
      ["Break time", "Nice block. Take 5 minutes."],
      ["Break’s over", "Ready for the next block?"],
    ]);
    expect(t.rows("SELECT status FROM focus_sessions")).toEqual([{ status: "break" }]);
  });

  it("pauses a session left running by a close at its last checkpoint, with the toast", async () => {
    const resumed = new Date(FIXED_NOW.getTime() - 20_000).toISOString();
    await db.execute(`INSERT INTO focus_sessions (title, status, focused_ms, resumed_at, started_at) VALUES ('Essay', 'running', 60000, ?1, ?1)`, [resumed]);
    const t = await open();
    expect(t.rows("SELECT status, focused_ms, resumed_at FROM focus_sessions")).toEqual([{ status: "paused", focused_ms: 60_000, resumed_at: null }]);
    expect(toastTexts()).toContain("Your focus session was paused when Quillbee closed. Press resume to continue.");
    await advance(60_000);
    expect(t.rows("SELECT focused_ms FROM focus_sessions")).toEqual([{ focused_ms: 60_000 }]);
  });

  it("refuses a quick start while a session runs, and replaces one still in setup", async () => {
    const t = await open();
    await act(async () => {
      await focus().setup({ title: "Draft", courseId: null, mode: "open" });
    });
    await act(async () => focus().quickStart({ title: "Planned reading", courseId: null }));
    await settle();
    expect(t.rows("SELECT title, status FROM focus_sessions ORDER BY id")).toEqual([
      { title: "Draft", status: "abandoned" },
      { title: "Planned reading", status: "running" },
    ]);
    expect(t.app().route).toEqual({ name: "focus" });
    await act(async () => focus().quickStart({ title: "Another", courseId: null }));
    await settle();
    expect(toastTexts()).toContain("Finish your current focus session first.");
    expect(t.rows("SELECT COUNT(*) AS n FROM focus_sessions")).toEqual([{ n: 2 }]);
  });

  it("carries the to-dos of a session in setup over to the one a quick start begins", async () => {
    const t = await open();
    await db.execute("INSERT INTO study_sessions (title, planned_date) VALUES ('Read chapter 4', '2026-10-14')");
    await act(async () => {
      const id = await focus().setup({ title: "", courseId: null, mode: "pomodoro25" });
      await db.execute("INSERT INTO focus_tasks (focus_id, text, done, sort_order) VALUES (?1, 'Skim figures', 1, 1), (?1, 'Summarise', 0, 2)", [id]);
    });
    await act(async () => focus().quickStart({ title: "Read chapter 4", courseId: null, plannedSessionId: 1 }));
    await settle();
    expect(t.rows("SELECT id, title, status, planned_session_id FROM focus_sessions ORDER BY id")).toEqual([
      { id: 1, title: "", status: "abandoned", planned_session_id: null },
      { id: 2, title: "Read chapter 4", status: "running", planned_session_id: 1 },
    ]);
    expect(t.rows("SELECT focus_id, text, done FROM focus_tasks ORDER BY sort_order")).toEqual([
      { focus_id: 2, text: "Skim figures", done: 1 },
      { focus_id: 2, text: "Summarise", done: 0 },
    ]);
    expect(focus().tasks.map((task) => task.text)).toEqual(["Skim figures", "Summarise"]);
  });

  it("finishes with the rewards of the rules and the celebration", async () => {
    const t = await open();
    await startNew("open");
    await advanceMinutes(75);
    await act(async () => focus().finish());
    await settle();
    expect(focus().celebration).toMatchObject({ minutes: 75, total: 5 + 7 + 5 + 2 + 10, levelBefore: 1, levelAfter: 2, levelTitle: "Study Buddy" });
    expect(t.rows("SELECT reason, amount FROM rewards ORDER BY id")).toEqual([
      { reason: "75 focused minutes", amount: 7 },
      { reason: "A full hour of focus", amount: 5 },
      { reason: "First session today", amount: 2 },
      { reason: "Badge: First steps", amount: 5 },
      { reason: "Badge: Hour of power", amount: 10 },
    ]);
    expect(focus().focus).toBeNull();
  });
});
