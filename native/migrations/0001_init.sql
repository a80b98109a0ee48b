-- Quillbee schema, version 1 (init): the core study data.
--
-- Conventions followed by every table of every migration:
--   * Timestamps (moments the program records) are UTC ISO-8601 text
--     'YYYY-MM-DDTHH:MM:SSZ'. Columns defaulting to now use
--     strftime('%Y-%m-%dT%H:%M:%SZ','now') so SQL-written moments share that form.
--   * Calendar dates are local 'YYYY-MM-DD', clock times are local 'HH:MM'.
--   * User-facing records are deleted softly: deleted_at is set to the deletion
--     time and the row stays until it is purged explicitly from Recently deleted
--     (after a safety backup). Tables with deleted_at: courses, assignments,
--     events, study_sessions, notes, materials, goals, flashcard_decks, quizzes
--     and study_guides.
--   * Every id is INTEGER PRIMARY KEY, the row id that SQLite assigns on insert.
--   * Flags are INTEGER 0 or 1. Lists and structured values are JSON text.
--   * Foreign keys are enforced by the connection. Their delete actions only
--     matter for purges, since the interface normally deletes softly.
--   * Text columns that may be left empty default to '' rather than NULL.
--
-- The same script runs on the desktop and in the browser, inside the
-- transaction of the migration runner, which also records the schema version.

-- Facts about the database file itself. The app_id row marks the file as a
-- Quillbee database (backup checks refuse files without it).
CREATE TABLE meta (
  key   TEXT NOT NULL PRIMARY KEY,
  value TEXT NOT NULL
);

INSERT INTO meta (key, value) VALUES
  ('app_id', 'quillbee'),
  ('created_at', strftime('%Y-%m-%dT%H:%M:%SZ','now'));

-- One row per settings section or draft, the value being JSON.
CREATE TABLE settings (
  key        TEXT NOT NULL PRIMARY KEY,
  value      TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);

-- category_mode says how assessments combine inside a category: pooled
-- points, or the mean of their percentages. grade_scale is a JSON letter
-- scale, NULL meaning the application default.
CREATE TABLE courses (
  id              INTEGER PRIMARY KEY,
  code            TEXT NOT NULL DEFAULT '',
  name            TEXT NOT NULL,
  term            TEXT NOT NULL DEFAULT '',
  instructor      TEXT NOT NULL DEFAULT '',
  credits         REAL,
  color           TEXT NOT NULL DEFAULT '#2F7F8F',
  syllabus        TEXT NOT NULL DEFAULT '',
  target_grade    REAL,
  grade_rounding  INTEGER NOT NULL DEFAULT 1 CHECK (grade_rounding BETWEEN 0 AND 3),
  ungraded_policy TEXT NOT NULL DEFAULT 'exclude' CHECK (ungraded_policy IN ('exclude', 'zero')),
  category_mode   TEXT NOT NULL DEFAULT 'points' CHECK (category_mode IN ('points', 'mean')),
  grade_scale     TEXT,
  archived        INTEGER NOT NULL DEFAULT 0,
  sort_order      INTEGER NOT NULL DEFAULT 0,
  created_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at      TEXT
);

CREATE TABLE grade_categories (
  id          INTEGER PRIMARY KEY,
  course_id   INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  name        TEXT NOT NULL,
  weight      REAL NOT NULL DEFAULT 0 CHECK (weight >= 0),
  drop_lowest INTEGER NOT NULL DEFAULT 0 CHECK (drop_lowest >= 0),
  sort_order  INTEGER NOT NULL DEFAULT 0,
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);

CREATE INDEX idx_categories_course ON grade_categories (course_id);

-- Assignments double as graded assessments (exams, quizzes, labs and so on).
-- due_date is a local date, due_time a local clock time, completed_at and
-- reminded_at are timestamps.
CREATE TABLE assignments (
  id                INTEGER PRIMARY KEY,
  course_id         INTEGER REFERENCES courses(id) ON DELETE CASCADE,
  category_id       INTEGER REFERENCES grade_categories(id) ON DELETE SET NULL,
  title             TEXT NOT NULL,
  kind              TEXT NOT NULL DEFAULT 'assignment'
                    CHECK (kind IN ('assignment', 'exam', 'quiz', 'lab', 'reading', 'project', 'task')),
  due_date          TEXT,
  due_time          TEXT,
  priority          INTEGER NOT NULL DEFAULT 1 CHECK (priority BETWEEN 0 AND 3),
  estimated_minutes INTEGER CHECK (estimated_minutes IS NULL OR estimated_minutes >= 0),
  status            TEXT NOT NULL DEFAULT 'todo' CHECK (status IN ('todo', 'in_progress', 'done')),
  notes             TEXT NOT NULL DEFAULT '',
  completed_at      TEXT,
  points_earned     REAL CHECK (points_earned IS NULL OR points_earned >= 0),
  points_possible   REAL CHECK (points_possible IS NULL OR points_possible > 0),
  extra_credit      INTEGER NOT NULL DEFAULT 0,
  excluded          INTEGER NOT NULL DEFAULT 0,
  reminder_minutes  INTEGER,
  reminded_at       TEXT,
  created_at        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at        TEXT
);

CREATE INDEX idx_assignments_due ON assignments (due_date);
CREATE INDEX idx_assignments_course ON assignments (course_id);
CREATE INDEX idx_assignments_category ON assignments (category_id);

-- start_at and end_at are local 'YYYY-MM-DDTHH:MM', or 'YYYY-MM-DD' for all-day
-- events. recurrence (an RFC 5545 RRULE) and the external_* columns (where an
-- imported event came from, such as 'ical' or 'google') are reserved.
CREATE TABLE events (
  id              INTEGER PRIMARY KEY,
  course_id       INTEGER REFERENCES courses(id) ON DELETE CASCADE,
  title           TEXT NOT NULL,
  kind            TEXT NOT NULL DEFAULT 'event' CHECK (kind IN ('class', 'exam', 'event', 'office_hours')),
  start_at        TEXT NOT NULL,
  end_at          TEXT,
  all_day         INTEGER NOT NULL DEFAULT 0,
  location        TEXT NOT NULL DEFAULT '',
  notes           TEXT NOT NULL DEFAULT '',
  recurrence      TEXT,
  external_source TEXT,
  external_id     TEXT,
  external_etag   TEXT,
  created_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at      TEXT
);

CREATE INDEX idx_events_start ON events (start_at);
-- An imported event is unique per source, while local events (no external id)
-- are not constrained at all.
CREATE UNIQUE INDEX idx_events_external ON events (external_source, external_id)
  WHERE external_id IS NOT NULL;

CREATE TABLE study_topics (
  id                INTEGER PRIMARY KEY,
  course_id         INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  assignment_id     INTEGER REFERENCES assignments(id) ON DELETE SET NULL,
  name              TEXT NOT NULL,
  difficulty        INTEGER NOT NULL DEFAULT 3 CHECK (difficulty BETWEEN 1 AND 5),
  confidence        INTEGER NOT NULL DEFAULT 3 CHECK (confidence BETWEEN 1 AND 5),
  estimated_minutes INTEGER NOT NULL DEFAULT 60 CHECK (estimated_minutes > 0),
  created_at        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);

CREATE INDEX idx_topics_course ON study_topics (course_id);

-- Planned and logged study. Sessions outlive their course, topic or
-- assignment (the links are cleared) because they are part of the study log.
-- planned_date is a local date, planned_start a local clock time.
CREATE TABLE study_sessions (
  id              INTEGER PRIMARY KEY,
  course_id       INTEGER REFERENCES courses(id) ON DELETE SET NULL,
  topic_id        INTEGER REFERENCES study_topics(id) ON DELETE SET NULL,
  assignment_id   INTEGER REFERENCES assignments(id) ON DELETE SET NULL,
  title           TEXT NOT NULL,
  planned_date    TEXT,
  planned_start   TEXT,
  planned_minutes INTEGER CHECK (planned_minutes IS NULL OR planned_minutes > 0),
  status          TEXT NOT NULL DEFAULT 'planned' CHECK (status IN ('planned', 'done', 'skipped')),
  actual_minutes  INTEGER CHECK (actual_minutes IS NULL OR actual_minutes >= 0),
  completed_at    TEXT,
  source          TEXT NOT NULL DEFAULT 'manual' CHECK (source IN ('manual', 'planner', 'timer')),
  notes           TEXT NOT NULL DEFAULT '',
  created_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at      TEXT
);

CREATE INDEX idx_sessions_date ON study_sessions (planned_date);
CREATE INDEX idx_sessions_completed ON study_sessions (completed_at);

CREATE TABLE notes (
  id         INTEGER PRIMARY KEY,
  course_id  INTEGER REFERENCES courses(id) ON DELETE CASCADE,
  title      TEXT NOT NULL,
  body       TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at TEXT
);

-- file_path is the stored copy in the Materials folder of the data folder,
-- url is used by links.
CREATE TABLE materials (
  id            INTEGER PRIMARY KEY,
  course_id     INTEGER REFERENCES courses(id) ON DELETE SET NULL,
  assignment_id INTEGER REFERENCES assignments(id) ON DELETE SET NULL,
  title         TEXT NOT NULL,
  kind          TEXT NOT NULL DEFAULT 'other'
                CHECK (kind IN ('pdf', 'document', 'slides', 'image', 'text', 'link', 'other')),
  topic         TEXT NOT NULL DEFAULT '',
  tags          TEXT NOT NULL DEFAULT '',
  file_path     TEXT,
  original_name TEXT,
  url           TEXT,
  size_bytes    INTEGER,
  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at    TEXT
);

CREATE INDEX idx_materials_course ON materials (course_id);

-- due_date is a local date.
CREATE TABLE goals (
  id         INTEGER PRIMARY KEY,
  title      TEXT NOT NULL,
  kind       TEXT NOT NULL DEFAULT 'custom' CHECK (kind IN ('weekly_minutes', 'course_grade', 'custom')),
  course_id  INTEGER REFERENCES courses(id) ON DELETE CASCADE,
  target     REAL,
  due_date   TEXT,
  done       INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at TEXT
);

-- The activity log. No foreign keys on purpose: its rows outlive what they
-- describe.
CREATE TABLE activity (
  id        INTEGER PRIMARY KEY,
  at        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  kind      TEXT NOT NULL,
  entity    TEXT NOT NULL,
  entity_id INTEGER,
  course_id INTEGER,
  summary   TEXT NOT NULL
);

CREATE INDEX idx_activity_at ON activity (at);

CREATE TABLE flashcard_decks (
  id         INTEGER PRIMARY KEY,
  course_id  INTEGER REFERENCES courses(id) ON DELETE CASCADE,
  title      TEXT NOT NULL,
  source     TEXT NOT NULL DEFAULT 'manual' CHECK (source IN ('manual', 'ai')),
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at TEXT
);

-- Scheduling state of the first card scheduler (ease and interval). due_at
-- is a timestamp.
CREATE TABLE flashcards (
  id            INTEGER PRIMARY KEY,
  deck_id       INTEGER NOT NULL REFERENCES flashcard_decks(id) ON DELETE CASCADE,
  front         TEXT NOT NULL,
  back          TEXT NOT NULL,
  ease          REAL NOT NULL DEFAULT 2.5,
  interval_days REAL NOT NULL DEFAULT 0,
  reps          INTEGER NOT NULL DEFAULT 0,
  lapses        INTEGER NOT NULL DEFAULT 0,
  due_at        TEXT,
  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);

CREATE INDEX idx_flashcards_deck ON flashcards (deck_id);

CREATE TABLE quizzes (
  id         INTEGER PRIMARY KEY,
  course_id  INTEGER REFERENCES courses(id) ON DELETE CASCADE,
  title      TEXT NOT NULL,
  source     TEXT NOT NULL DEFAULT 'manual' CHECK (source IN ('manual', 'ai')),
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at TEXT
);

-- choices is a JSON array of texts, answer_index an index into it.
CREATE TABLE quiz_questions (
  id           INTEGER PRIMARY KEY,
  quiz_id      INTEGER NOT NULL REFERENCES quizzes(id) ON DELETE CASCADE,
  prompt       TEXT NOT NULL,
  choices      TEXT NOT NULL,
  answer_index INTEGER NOT NULL,
  explanation  TEXT NOT NULL DEFAULT '',
  topic        TEXT NOT NULL DEFAULT '',
  sort_order   INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX idx_questions_quiz ON quiz_questions (quiz_id);

-- answers is a JSON array of the chosen indexes.
CREATE TABLE quiz_attempts (
  id           INTEGER PRIMARY KEY,
  quiz_id      INTEGER NOT NULL REFERENCES quizzes(id) ON DELETE CASCADE,
  completed_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  score        INTEGER NOT NULL,
  total        INTEGER NOT NULL,
  answers      TEXT NOT NULL
);

-- source_kind is 'note', 'material' or 'text', source_id the id of the note or
-- material the guide was made from. provider and model record the AI that
-- wrote it.
CREATE TABLE study_guides (
  id          INTEGER PRIMARY KEY,
  course_id   INTEGER REFERENCES courses(id) ON DELETE CASCADE,
  title       TEXT NOT NULL,
  body        TEXT NOT NULL,
  source_kind TEXT,
  source_id   INTEGER,
  provider    TEXT,
  model       TEXT,
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  deleted_at  TEXT
);
