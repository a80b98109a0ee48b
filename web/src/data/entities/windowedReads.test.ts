// The windowed reads of study sessions pick their rows through indexes on the raw columns: each is
// run beside the whole-history reading it replaced, on one fixture of the edge cases, over several
// windows, and must answer exactly what that one did.
import { beforeAll, describe, expect, it } from "vitest";
import { withFixtureDatabase } from "../../test/fixtureDatabase";
import { select } from "..";
import { listAssignmentStudy, listPlanningSessions, listSessionWork, listStudySessions, studyMinutesByDay } from ".";

beforeAll(() => {
  // Completion times a few hours either side of midnight UTC fall on another local day here.
  process.env.TZ ??= "America/Los_Angeles";
});

withFixtureDatabase(() => FIXTURE);

/**
 * Courses: 1 live, 2 archived, 3 deleted. Sessions planned on and either side of the window's ends,
 * unplanned ones completed around its ends (UTC times near midnight), a planned date that overrides
 * a completion inside the window, deleted rows, rows of the deleted and the archived course, skipped
 * and planned ones without minutes, and one completed time without seconds.
 */
const FIXTURE = `
  INSERT INTO courses (id, name, archived, deleted_at) VALUES (1, 'Live', 0, NULL), (2, 'Archived', 1, NULL), (3, 'Gone', 0, '2026-01-01T00:00:00Z');
  INSERT INTO assignments (id, title, course_id) VALUES (1, 'Essay', 1), (2, 'Lab', 2), (3, 'Old', 3);
  INSERT INTO study_sessions (id, title, course_id, assignment_id, planned_date, planned_start, planned_minutes, status, actual_minutes, completed_at, deleted_at) VALUES
    (1, 'before', 1, 1, '2026-03-01', '09:00', 30, 'done', 25, '2026-03-01T17:00:00Z', NULL),
    (2, 'first day', 1, 1, '2026-03-02', NULL, 30, 'planned', NULL, NULL, NULL),
    (3, 'first day early', 1, NULL, '2026-03-02', '07:30', 45, 'done', 40, '2026-03-02T15:00:00Z', NULL),
    (4, 'inside', 2, 2, '2026-03-05', '10:00', 60, 'done', 55, '2026-03-06T02:00:00Z', NULL),
    (5, 'last day', 1, 1, '2026-03-08', '20:00', 30, 'skipped', NULL, NULL, NULL),
    (6, 'after', 1, 1, '2026-03-09', '08:00', 30, 'planned', NULL, NULL, NULL),
    (7, 'planned outside, done inside', 1, 1, '2026-02-20', NULL, 30, 'done', 30, '2026-03-04T12:00:00Z', NULL),
    (8, 'unplanned at first midnight', 1, NULL, NULL, NULL, NULL, 'done', 20, '2026-03-02T00:00:00Z', NULL),
    (9, 'unplanned late before', 1, 1, NULL, NULL, NULL, 'done', 15, '2026-03-01T23:59:59Z', NULL),
    (10, 'unplanned last second', NULL, NULL, NULL, NULL, NULL, 'done', 35, '2026-03-08T23:59:59Z', NULL),
    (11, 'unplanned next midnight', NULL, NULL, NULL, NULL, NULL, 'done', 10, '2026-03-09T00:00:00Z', NULL),
    (12, 'unplanned early after', 1, 1, NULL, NULL, NULL, 'done', 50, '2026-03-09T05:00:00Z', NULL),
    (13, 'unplanned without seconds', 1, NULL, NULL, NULL, NULL, 'done', 12, '2026-03-05T09:30', NULL),
    (14, 'deleted', 1, 1, '2026-03-04', NULL, 30, 'done', 30, '2026-03-04T10:00:00Z', '2026-03-04T11:00:00Z'),
    (15, 'deleted course', 3, 3, '2026-03-04', NULL, 30, 'done', 30, '2026-03-04T10:00:00Z', NULL),
    (16, 'done without minutes', 1, 1, '2026-03-06', NULL, 30, 'done', 0, '2026-03-06T10:00:00Z', NULL),
    (17, 'unplanned never done', 1, 1, NULL, NULL, 30, 'planned', NULL, NULL, NULL),
    (18, 'same day twice', 2, 2, '2026-03-05', '10:00', 20, 'done', 20, '2026-03-05T18:00:00Z', NULL);
`;

const SESSION_DAY = "COALESCE(s.planned_date, substr(s.completed_at, 1, 10))";
const LIVE = "(+s.course_id IS NULL OR +s.course_id IN (SELECT id FROM courses WHERE deleted_at IS NULL))";

/** The readings as they were before the rewrite, word for word. */
const OLD = {
  listStudySessions: `SELECT s.* FROM study_sessions s
     WHERE s.deleted_at IS NULL AND ${LIVE} AND ${SESSION_DAY} BETWEEN ?1 AND ?2
     ORDER BY ${SESSION_DAY}, s.planned_start IS NULL, s.planned_start, s.id`,
  listSessionWork: `SELECT s.topic_id, s.assignment_id, s.status, s.planned_minutes, s.actual_minutes FROM study_sessions s
     WHERE s.deleted_at IS NULL AND ${LIVE} AND ${SESSION_DAY} BETWEEN ?1 AND ?2`,
  listAssignmentStudy: `SELECT s.assignment_id,
            COALESCE(SUM(CASE WHEN s.status = 'done' THEN s.actual_minutes END), 0) AS studied_minutes,
            COALESCE(SUM(CASE WHEN s.status = 'planned' THEN s.planned_minutes END), 0) AS planned_minutes
     FROM study_sessions s
     WHERE s.deleted_at IS NULL AND s.assignment_id IS NOT NULL AND ${LIVE} AND ${SESSION_DAY} BETWEEN ?1 AND ?2
     GROUP BY s.assignment_id`,
  listPlanningSessions: `SELECT s.id, s.topic_id, s.assignment_id, s.status, s.planned_date, s.planned_minutes, s.actual_minutes, s.source
     FROM study_sessions s
     WHERE s.deleted_at IS NULL AND ${LIVE} AND ${SESSION_DAY} BETWEEN ?1 AND ?2
     ORDER BY ${SESSION_DAY}, s.planned_start IS NULL, s.planned_start, s.id`,
  studyMinutesByDay: `SELECT day, SUM(actual_minutes) AS minutes FROM (
       SELECT COALESCE(planned_date, date(completed_at, 'localtime')) AS day, actual_minutes FROM study_sessions
       WHERE deleted_at IS NULL AND status = 'done' AND actual_minutes > 0)
     WHERE day BETWEEN ?1 AND ?2 GROUP BY day`,
};

/** A week, its first and last days alone, an empty stretch, a window over a month's end, all time. */
const WINDOWS: [string, string][] = [
  ["2026-03-02", "2026-03-08"],
  ["2026-03-02", "2026-03-02"],
  ["2026-03-08", "2026-03-08"],
  ["2026-03-09", "2026-03-09"],
  ["2026-03-01", "2026-03-01"],
  ["2026-03-10", "2026-03-31"],
  ["2026-02-28", "2026-03-04"],
  ["2000-01-01", "2099-12-31"],
];

const byAssignment = <T extends { assignmentId: number }>(rows: T[]) => [...rows].sort((a, b) => a.assignmentId - b.assignmentId);

describe.each(WINDOWS)("sessions from %s to %s", (from, to) => {
  it("lists the same sessions in the same order", async () => {
    const old = await select(OLD.listStudySessions, [from, to]);
    expect(await listStudySessions(from, to)).toEqual(old);
    expect(await listPlanningSessions(from, to)).toEqual(await select(OLD.listPlanningSessions, [from, to]));
  });

  it("counts the same work and the same minutes per assignment", async () => {
    // Neither has an order of its own: compared as sets.
    const work = (rows: readonly object[]) => rows.map((r) => JSON.stringify(r)).sort();
    expect(work(await listSessionWork(from, to))).toEqual(work(await select(OLD.listSessionWork, [from, to])));
    expect(byAssignment(await listAssignmentStudy(from, to))).toEqual(byAssignment(await select<{ assignmentId: number }>(OLD.listAssignmentStudy, [from, to])));
  });

  it("sums the same study minutes per local day", async () => {
    const old: Record<string, number> = {};
    for (const r of await select<{ day: string; minutes: number }>(OLD.studyMinutesByDay, [from, to])) old[r.day] = r.minutes;
    expect(await studyMinutesByDay(from, to)).toEqual(old);
  });
});

it("the fixture reaches every edge: each window above answers some rows and some leave rows out", async () => {
  const counts = await Promise.all(WINDOWS.map(([from, to]) => select(OLD.listStudySessions, [from, to]).then((r) => r.length)));
  expect(counts.filter((n) => n > 0).length).toBeGreaterThan(5);
  expect(Math.max(...counts.slice(0, -1))).toBeLessThan(counts.at(-1)!);
});
