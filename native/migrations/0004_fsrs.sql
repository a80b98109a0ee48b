-- Quillbee schema, version 4 (fsrs): flashcards move from the ease and
-- interval scheduler to FSRS. Existing cards keep their history.

-- FSRS scheduling state. phase is where the card stands in the learning
-- cycle, step its position within the learning steps, last_review a timestamp.
ALTER TABLE flashcards ADD COLUMN phase TEXT NOT NULL DEFAULT 'new'
  CHECK (phase IN ('new', 'learning', 'review', 'relearning'));
ALTER TABLE flashcards ADD COLUMN stability REAL;
ALTER TABLE flashcards ADD COLUMN difficulty REAL;
ALTER TABLE flashcards ADD COLUMN step INTEGER NOT NULL DEFAULT 0;
ALTER TABLE flashcards ADD COLUMN last_review TEXT;

-- Cards that were ever reviewed become review cards, seeded from their old
-- state: stability from the interval (at least one day), difficulty mapped
-- from ease onto the 1 to 10 range (ease 2.5 gives the middle value 5, lower
-- ease means harder), and the last change taken as the last review. Cards that
-- were never reviewed keep the new-card defaults.
UPDATE flashcards
   SET phase       = 'review',
       stability   = MAX(interval_days, 1),
       difficulty  = MIN(10, MAX(1, 5 + (2.5 - ease) * 5)),
       last_review = updated_at
 WHERE reps > 0;

-- One row per review, feeding the daily streak and the statistics. phase is
-- the card phase before the review, review_day the local date of the review.
CREATE TABLE flashcard_reviews (
  id             INTEGER PRIMARY KEY,
  card_id        INTEGER NOT NULL REFERENCES flashcards(id) ON DELETE CASCADE,
  rating         INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 4),
  phase          TEXT NOT NULL,
  reviewed_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  review_day     TEXT NOT NULL,
  scheduled_days REAL NOT NULL,
  duration_ms    INTEGER
);

CREATE INDEX idx_flashcard_reviews_day ON flashcard_reviews (review_day);
CREATE INDEX idx_flashcards_due ON flashcards (due_at);
