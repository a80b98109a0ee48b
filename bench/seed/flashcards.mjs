// Flashcard data for the page figures, written through the core with recursive-CTE SQL: decks,
// cards spread over the decks (a quarter new, a quarter due, half due later) and reviews spread
// over the last 400 local days. Due times are ISO texts with milliseconds, as the scheduler writes
// them.

const series = (n) => `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${n - 1})`;

/** `s` is an open app session (bench/pages_bench.mjs): its `sql` runs one statement in the core. */
export async function seedFlashcards(s, { decks = 40, cards = 20_000, reviews = 100_000 } = {}) {
  await s.sql(`${series(decks)} INSERT INTO flashcard_decks (title, created_at) SELECT 'Deck ' || (i + 1), strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || i || ' days') FROM n`);
  const first = (await s.select("SELECT MIN(id) AS id FROM flashcard_decks"))[0].id;
  await s.sql(
    `${series(cards)}
     INSERT INTO flashcards (deck_id, front, back, phase, stability, difficulty, reps, lapses, last_review, due_at, interval_days)
     SELECT ${first} + i % ${decks}, 'Question ' || i, 'Answer ' || i,
            CASE i % 4 WHEN 0 THEN 'new' ELSE 'review' END,
            CASE i % 4 WHEN 0 THEN NULL ELSE 2 + i % 40 END,
            CASE i % 4 WHEN 0 THEN NULL ELSE 1 + i % 9 END,
            CASE i % 4 WHEN 0 THEN 0 ELSE 1 + i % 7 END,
            CASE i % 4 WHEN 0 THEN 0 ELSE i % 3 END,
            CASE i % 4 WHEN 0 THEN NULL ELSE strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (3 + i % 30) || ' days') END,
            CASE i % 4 WHEN 0 THEN NULL
                       WHEN 1 THEN strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i % 5000) || ' minutes')
                       ELSE strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '+' || (1 + i % 60) || ' days') END,
            CASE i % 4 WHEN 0 THEN 0 ELSE 2 + i % 40 END
       FROM n`,
  );
  const card = (await s.select("SELECT MIN(id) AS id FROM flashcards"))[0].id;
  await s.sql(
    `${series(reviews)}
     INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days, duration_ms, reviewed_at)
     SELECT ${card} + i % ${cards}, 1 + i % 4, 'review', date('now', 'localtime', '-' || (i % 400) || ' days'), 1 + i % 30, 4000 + i % 9000,
            strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || (i % 400) || ' days')
       FROM n`,
  );
}
