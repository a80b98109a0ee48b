// A heavy term for the page benchmarks, written through the core's SQL command like any other data:
// 12 courses, 600 assignments, 2,000 events and 3,000 study sessions spread over the four months
// around today (local dates, so every page shows a busy now). One statement per table.

const DAYS = 120;
const FIRST = -60;
const day = (offset) => `date('now', 'localtime', (${offset}) || ' days')`;
const counter = (n) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;

export const HEAVY_TERM = { courses: 12, assignments: 600, events: 2000, sessions: 3000 };

/** A term small enough for a quick check that every page case still runs. */
export const SMALL_TERM = { courses: 3, assignments: 60, events: 240, sessions: 240 };

/** Fills the data folder of an opened app (`s` from openApp) with the heavy term, or `term`. */
export async function seedHeavyTerm(s, term = HEAVY_TERM) {
  const { courses, assignments, events, sessions } = term;
  const colors = ["#1F7A89", "#3E7C4F", "#C2814A", "#7A5BA6", "#B8475A", "#4F6FB0"];
  await s.sql(
    `${counter(courses)} INSERT INTO courses (code, name, term, color, sort_order)
     SELECT 'C' || (100 + i), 'Course ' || i, 'This term',
            CASE i % 6 ${colors.map((c, k) => `WHEN ${k} THEN '${c}'`).join(" ")} END, i FROM n`,
  );
  const kinds = ["assignment", "exam", "quiz", "lab", "reading", "project", "task"];
  await s.sql(
    `${counter(assignments)} INSERT INTO assignments (title, course_id, kind, due_date, due_time, priority, estimated_minutes, status)
     SELECT 'Assignment ' || i, 1 + i % ${courses},
            CASE i % ${kinds.length} ${kinds.map((k, j) => `WHEN ${j} THEN '${k}'`).join(" ")} END,
            ${day(`${FIRST} + i % ${DAYS}`)}, CASE WHEN i % 3 = 0 THEN NULL ELSE printf('%02d:00', 9 + i % 12) END,
            i % 3, CASE WHEN i % 4 = 0 THEN NULL ELSE 30 + 15 * (i % 8) END,
            CASE WHEN i % ${DAYS} < ${-FIRST} THEN 'done' ELSE 'todo' END FROM n`,
  );
  await s.sql(
    `${counter(events)} INSERT INTO events (title, course_id, kind, start_at, end_at, all_day)
     SELECT 'Event ' || i, CASE WHEN i % 5 = 0 THEN NULL ELSE 1 + i % ${courses} END,
            CASE i % 4 WHEN 0 THEN 'class' WHEN 1 THEN 'exam' WHEN 2 THEN 'event' ELSE 'office_hours' END,
            CASE WHEN i % 25 = 0 THEN ${day(`${FIRST} + i % ${DAYS}`)}
                 ELSE ${day(`${FIRST} + i % ${DAYS}`)} || printf('T%02d:%02d', 8 + i % 12, 15 * (i % 4)) END,
            CASE WHEN i % 25 = 0 THEN NULL
                 ELSE ${day(`${FIRST} + i % ${DAYS}`)} || printf('T%02d:%02d', 9 + i % 12, 15 * (i % 4)) END,
            CASE WHEN i % 25 = 0 THEN 1 ELSE 0 END FROM n`,
  );
  await s.sql(
    `${counter(sessions)} INSERT INTO study_sessions (title, course_id, assignment_id, planned_date, planned_start, planned_minutes,
            status, actual_minutes, completed_at, source)
     SELECT 'Session ' || i, 1 + i % ${courses}, 1 + i % ${assignments}, ${day(`${FIRST} + i % ${DAYS}`)},
            printf('%02d:%02d', 17 + i % 5, 15 * (i % 4)), 25 + 5 * (i % 6),
            CASE WHEN i % ${DAYS} < ${-FIRST} THEN 'done' ELSE 'planned' END,
            CASE WHEN i % ${DAYS} < ${-FIRST} THEN 20 + i % 40 ELSE NULL END,
            CASE WHEN i % ${DAYS} < ${-FIRST} THEN strftime('%Y-%m-%dT%H:%M:%SZ', 'now', (${FIRST} + i % ${DAYS}) || ' days') ELSE NULL END,
            CASE WHEN i % 2 = 0 THEN 'planner' ELSE 'manual' END FROM n`,
  );
}
