// Four years of study for the history figures, written through the core's SQL command as the heavy
// term is: the heavy term itself as the term of now, then seven older terms of the same size, each
// half a year further back, on 36 courses of their own (the 30 oldest archived), with a long
// flashcard history, long notes and a library of materials. The term of now is exactly the heavy
// term, so a page that shows a day, a week or this term has the same answer on both files, and any
// difference in its time is what the older history costs it.
import { seedFlashcards } from "./flashcards.mjs";
import { HEAVY_TERM, seedHeavyTerm, SMALL_TERM } from "./heavyTerm.mjs";

const counter = (n) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
const day = (offset) => `date('now', 'localtime', (${offset}) || ' days')`;

/** One term's extras beside the heavy term: cards and reviews, notes of 5–50 KB and materials. */
export const ONE_TERM = {
  term: HEAVY_TERM,
  olderTerms: 0,
  historyCourses: 0,
  archived: 0,
  flashcards: { decks: 5, cards: 2_500, reviews: 25_000 },
  notes: 50,
  materials: 40,
};

/** 48 courses (30 archived), 4,800 assignments, 16,000 events, 24,000 sessions, 20,000 cards. */
export const FOUR_YEARS = {
  term: HEAVY_TERM,
  olderTerms: 7,
  historyCourses: 36,
  archived: 30,
  flashcards: { decks: 40, cards: 20_000, reviews: 200_000 },
  notes: 400,
  materials: 300,
};

/** Both sizes scaled down for a quick check that every case still reaches its end. */
export const QUICK_SIZES = {
  term: { ...ONE_TERM, term: SMALL_TERM, flashcards: { decks: 2, cards: 40, reviews: 100 }, notes: 4, materials: 4 },
  years: {
    ...FOUR_YEARS,
    term: SMALL_TERM,
    olderTerms: 2,
    historyCourses: 4,
    archived: 3,
    flashcards: { decks: 3, cards: 120, reviews: 400 },
    notes: 12,
    materials: 12,
  },
};

/** Half a year: the step from one term back to the one before. */
const TERM_DAYS = 182;

/** Fills the data folder of an opened app (`s` from openApp) with `size` (ONE_TERM or FOUR_YEARS). */
export async function seedHistory(s, size) {
  const { term, olderTerms, historyCourses, archived } = size;
  await seedHeavyTerm(s, term);
  if (olderTerms > 0) await seedOlderTerms(s, term, olderTerms, historyCourses, archived);
  await seedFlashcards(s, size.flashcards);
  await seedNotesAndMaterials(s, size.notes, size.materials);
}

async function seedOlderTerms(s, term, olderTerms, historyCourses, archived) {
  const firstCourse = term.courses + 1;
  await s.sql(
    `${counter(historyCourses)} INSERT INTO courses (code, name, term, color, archived, sort_order)
     SELECT 'H' || (100 + i), 'Past course ' || i, 'Term ' || (1 + (i - 1) % ${olderTerms}), '#4F6FB0',
            CASE WHEN i <= ${archived} THEN 1 ELSE 0 END, ${term.courses} + i FROM n`,
  );
  // Row i of the older history belongs to term k (1 = the one before now) and is placed in it as
  // the heavy term places its rows; its course is one of that term's share of the past courses.
  const k = `(1 + (i - 1) % ${olderTerms})`;
  const shift = (offset) => day(`(${offset}) - ${TERM_DAYS} * ${k}`);
  const course = `${firstCourse} + (i - 1) % ${historyCourses}`;
  const firstAssignment = (await s.select("SELECT COALESCE(MAX(id), 0) + 1 AS id FROM assignments"))[0].id;
  const kinds = ["assignment", "exam", "quiz", "lab", "reading", "project", "task"];
  await s.sql(
    `${counter(term.assignments * olderTerms)} INSERT INTO assignments (title, course_id, kind, due_date, due_time, priority,
            estimated_minutes, status, points_earned, points_possible)
     SELECT 'Past assignment ' || i, ${course},
            CASE i % ${kinds.length} ${kinds.map((kind, j) => `WHEN ${j} THEN '${kind}'`).join(" ")} END,
            ${shift("-60 + i % 120")}, CASE WHEN i % 3 = 0 THEN NULL ELSE printf('%02d:00', 9 + i % 12) END,
            i % 3, CASE WHEN i % 4 = 0 THEN NULL ELSE 30 + 15 * (i % 8) END,
            CASE WHEN i % 10 = 0 THEN 'todo' ELSE 'done' END,
            CASE WHEN i % 10 = 0 THEN NULL ELSE 60 + i % 40 END, CASE WHEN i % 10 = 0 THEN NULL ELSE 100 END FROM n`,
  );
  await s.sql(
    `${counter(term.events * olderTerms)} INSERT INTO events (title, course_id, kind, start_at, end_at, all_day)
     SELECT 'Past event ' || i, CASE WHEN i % 5 = 0 THEN NULL ELSE ${course} END,
            CASE i % 4 WHEN 0 THEN 'class' WHEN 1 THEN 'exam' WHEN 2 THEN 'event' ELSE 'office_hours' END,
            CASE WHEN i % 25 = 0 THEN ${shift("-60 + i % 120")}
                 ELSE ${shift("-60 + i % 120")} || printf('T%02d:%02d', 8 + i % 12, 15 * (i % 4)) END,
            CASE WHEN i % 25 = 0 THEN NULL
                 ELSE ${shift("-60 + i % 120")} || printf('T%02d:%02d', 9 + i % 12, 15 * (i % 4)) END,
            CASE WHEN i % 25 = 0 THEN 1 ELSE 0 END FROM n`,
  );
  await s.sql(
    `${counter(term.sessions * olderTerms)} INSERT INTO study_sessions (title, course_id, assignment_id, planned_date, planned_start,
            planned_minutes, status, actual_minutes, completed_at, source)
     SELECT 'Past session ' || i, ${course}, ${firstAssignment} + (i - 1) % ${term.assignments * olderTerms},
            ${shift("-60 + i % 120")}, printf('%02d:%02d', 17 + i % 5, 15 * (i % 4)), 25 + 5 * (i % 6),
            CASE WHEN i % 7 = 0 THEN 'skipped' ELSE 'done' END,
            CASE WHEN i % 7 = 0 THEN NULL ELSE 20 + i % 40 END,
            CASE WHEN i % 7 = 0 THEN NULL ELSE strftime('%Y-%m-%dT%H:%M:%SZ', 'now', ((-60 + i % 120) - ${TERM_DAYS} * ${k}) || ' days') END,
            CASE WHEN i % 2 = 0 THEN 'planner' ELSE 'manual' END FROM n`,
  );
}

/** Notes of 5 to 50 KB over the live courses and none, and materials of every kind. */
async function seedNotesAndMaterials(s, notes, materials) {
  const courses = (await s.select("SELECT COUNT(*) AS n FROM courses"))[0].n;
  await s.sql(
    `${counter(notes)} INSERT INTO notes (course_id, title, body, updated_at)
     SELECT CASE WHEN i % 5 = 0 THEN NULL ELSE 1 + i % ${courses} END, 'Lecture note ' || i,
            '# Lecture ' || i || char(10) || hex(randomblob(2500 + (i * 7919) % 22500)),
            strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || (i * 97) || ' minutes')
     FROM n`,
  );
  const kinds = ["pdf", "document", "slides", "image", "text", "link", "other"];
  await s.sql(
    `${counter(materials)} INSERT INTO materials (course_id, title, kind, topic, tags, file_path, original_name, url, size_bytes, created_at)
     SELECT CASE WHEN i % 5 = 0 THEN NULL ELSE 1 + i % ${courses} END, 'Material ' || i,
            json_extract(json_array('${kinds.join("','")}'), '$[' || (i % 7) || ']'), 'Week ' || (i % 12), 'lecture',
            CASE WHEN i % 7 = 5 THEN NULL ELSE '/nowhere/material-' || i END, 'material-' || i || '.bin',
            CASE WHEN i % 7 = 5 THEN 'https://example.com/' || i END, 1000 + i,
            strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || (i * 131) || ' minutes')
     FROM n`,
  );
}
