import { describe, expect, it } from "vitest";
import { flashcardMinutes, homeDerive, nextDueByCourse, rhythmLine, type HomeAssignment, type HomeSession } from "./homeDerive";

const TODAY = "2026-10-14"; // a Wednesday
const availability = { minutesByWeekday: [120, 120, 120, 120, 120, 120, 120], startTime: "18:00", sessionMinutes: 50, breakMinutes: 10 };

let nextId = 1;
function assignment(dueDate: string | null, extra: Partial<HomeAssignment & { id: number }> = {}): HomeAssignment & { id: number } {
  const id = nextId++;
  return { id, title: `A${id}`, courseId: 1, kind: "assignment", dueDate, dueTime: null, priority: 1, estimatedMinutes: 60, status: "todo", ...extra };
}
function session(plannedDate: string, status: string, extra: Partial<HomeSession> = {}): HomeSession {
  return { id: nextId++, plannedDate, plannedStart: "10:00", status, topicId: null, assignmentId: null, plannedMinutes: 30, actualMinutes: status === "done" ? 30 : null, ...extra };
}
function derive(over: { assignments?: (HomeAssignment & { id: number })[]; sessions?: HomeSession[]; minutes?: Record<string, number> }) {
  return homeDerive({
    assignments: over.assignments ?? [],
    sessions: over.sessions ?? [],
    topics: [],
    minutesByDay: over.minutes ?? {},
    availability,
    today: TODAY,
    nowMinutes: 9 * 60,
  });
}

describe("homeDerive", () => {
  it("with 9 overdue lists the first 8, overdue (earliest first) before upcoming", () => {
    const overdue = Array.from({ length: 9 }, (_, i) => assignment(`2026-10-0${i + 1}`));
    const soon = assignment("2026-10-15");
    const d = derive({ assignments: [soon, ...[...overdue].reverse()] });
    expect(d.overdue).toHaveLength(9);
    expect(d.comingUp.map((a) => a.id)).toEqual(overdue.slice(0, 8).map((a) => a.id));
  });

  it("sorts the due ones by date then time, an untimed one at the end of its day", () => {
    const late = assignment(TODAY);
    const early = assignment(TODAY, { dueTime: "09:00" });
    const done = assignment(TODAY, { status: "done" });
    const far = assignment("2026-10-22");
    const edge = assignment("2026-10-21");
    const d = derive({ assignments: [far, late, done, edge, early] });
    expect(d.dueToday.map((a) => a.id)).toEqual([early.id, late.id]);
    expect(d.upcoming.map((a) => a.id)).toEqual([early.id, late.id, edge.id]);
  });

  it("counts today's sessions without the skipped ones and the week from Monday", () => {
    const d = derive({
      sessions: [session(TODAY, "planned"), session(TODAY, "skipped"), session(TODAY, "done"), session("2026-10-15", "planned")],
      minutes: { "2026-10-11": 200, "2026-10-12": 40, "2026-10-14": 25, "2026-10-18": 10 },
    });
    expect(d.todaySessions).toHaveLength(2);
    expect(d.stillPlanned).toBe(1);
    expect(d.studiedToday).toBe(25);
    expect(d.week.map((w) => w.date)).toEqual(["2026-10-12", "2026-10-13", "2026-10-14", "2026-10-15", "2026-10-16", "2026-10-17", "2026-10-18"]);
    expect(d.weekTotal).toBe(75);
  });

  it.each<[string, Record<string, number>, number, number]>([
    ["nothing", {}, 0, 0],
    ["today only", { "2026-10-14": 5 }, 1, 1],
    ["ends yesterday while today has none", { "2026-10-13": 5, "2026-10-12": 5, "2026-10-11": 5 }, 3, 3],
    ["a gap breaks the run", { "2026-10-14": 5, "2026-10-13": 5, "2026-10-11": 5, "2026-10-07": 5 }, 2, 3],
    ["8 days ago is outside the last 7", { "2026-10-06": 5, "2026-10-08": 5 }, 0, 1],
  ])("rhythm: %s", (_name, minutes, run, studyDays) => {
    const d = derive({ minutes });
    expect([d.run, d.studyDays]).toEqual([run, studyDays]);
    expect(d.rhythm).toHaveLength(14);
    expect(d.rhythm[13]!.date).toBe(TODAY);
  });

  it("suggests at most 3 of today's blocks only when nothing planned for today is left", () => {
    const work = [assignment("2026-10-16", { estimatedMinutes: 600 }), assignment("2026-10-17", { estimatedMinutes: 300 })];
    const withDone = derive({ assignments: work, sessions: [session(TODAY, "done")] });
    expect(withDone.suggestions.length).toBeGreaterThan(0);
    expect(withDone.suggestions.length).toBeLessThanOrEqual(3);
    expect(withDone.suggestions.every((b) => b.date === TODAY)).toBe(true);
    expect(derive({ assignments: work, sessions: [session(TODAY, "planned")] }).suggestions).toEqual([]);
  });

  it("counts the time already given from the planner's sessions when they are read apart", () => {
    const essay = assignment("2026-10-16", { estimatedMinutes: 60 });
    const given = [{ topicId: null, assignmentId: essay.id, status: "planned", plannedMinutes: 60, actualMinutes: null }];
    const input = { assignments: [essay], sessions: [], topics: [], minutesByDay: {}, availability, today: TODAY, nowMinutes: 540 };
    expect(homeDerive(input).suggestions.length).toBeGreaterThan(0);
    expect(homeDerive({ ...input, plannerSessions: given }).suggestions).toEqual([]);
  });
});

describe("nextDueByCourse", () => {
  it("takes each course's earliest open assignment due today or later", () => {
    const past = assignment("2026-10-10");
    const later = assignment("2026-10-20");
    const sooner = assignment("2026-10-15");
    const doneSoon = assignment(TODAY, { status: "done" });
    const other = assignment("2026-11-01", { courseId: 2 });
    const next = nextDueByCourse([past, later, sooner, doneSoon, other, assignment(null)], TODAY);
    expect(next.get(1)?.id).toBe(sooner.id);
    expect(next.get(2)?.id).toBe(other.id);
  });
});

describe("home texts", () => {
  it.each([
    [0, 0, 1],
    [1, 0, 1],
    [10, 0, 1],
    [0, 3, 1],
    [20, 10, 6],
    [100, 20, 20],
  ])("flashcardMinutes(%i due, %i new) = %i", (due, fresh, minutes) => {
    expect(flashcardMinutes(due, fresh)).toBe(minutes);
  });

  it.each([
    [0, 0, "Your study days will show here as you log time."],
    [3, 1, "Studied on 3 of the last 7 days."],
    [5, 2, "Studied on 5 of the last 7 days, 2 in a row."],
  ])("rhythmLine(%i, %i)", (days, run, text) => {
    expect(rhythmLine(days, run)).toBe(text);
  });
});
