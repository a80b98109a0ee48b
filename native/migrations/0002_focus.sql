-- Quillbee schema, version 2 (focus): focus sessions, the to-dos of a focus
-- session, and the rewards the companion earns.

-- One row per focus session. Elapsed time is kept as the focused
-- milliseconds accumulated so far plus, while running, the moment the current
-- stretch began (resumed_at), so a reload or restart can recompute the clock
-- instead of trusting a ticking counter. break_ends_at is set while on a break.
-- planned_session_id is the planned study session it was started from,
-- study_session_id the study session recorded for it when it ends.
CREATE TABLE focus_sessions (
  id                 INTEGER PRIMARY KEY,
  title              TEXT NOT NULL DEFAULT '',
  course_id          INTEGER REFERENCES courses(id) ON DELETE SET NULL,
  planned_session_id INTEGER REFERENCES study_sessions(id) ON DELETE SET NULL,
  mode               TEXT NOT NULL DEFAULT 'pomodoro25' CHECK (mode IN ('pomodoro25', 'pomodoro50', 'open')),
  status             TEXT NOT NULL DEFAULT 'setup'
                     CHECK (status IN ('setup', 'running', 'paused', 'break', 'finished', 'abandoned')),
  focused_ms         INTEGER NOT NULL DEFAULT 0 CHECK (focused_ms >= 0),
  resumed_at         TEXT,
  break_ends_at      TEXT,
  blocks_done        INTEGER NOT NULL DEFAULT 0,
  bones_earned       INTEGER NOT NULL DEFAULT 0,
  study_session_id   INTEGER REFERENCES study_sessions(id) ON DELETE SET NULL,
  started_at         TEXT,
  ended_at           TEXT,
  created_at         TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  updated_at         TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);

CREATE INDEX idx_focus_status ON focus_sessions (status);

CREATE TABLE focus_tasks (
  id         INTEGER PRIMARY KEY,
  focus_id   INTEGER NOT NULL REFERENCES focus_sessions(id) ON DELETE CASCADE,
  text       TEXT NOT NULL,
  done       INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);

CREATE INDEX idx_focus_tasks_focus ON focus_tasks (focus_id);

-- The ledger of bones, the reward currency of the companion: a positive amount is
-- earned, a negative one spent, and the balance is the sum of all amounts.
-- Entries stay when their focus session goes, or the balance would change.
CREATE TABLE rewards (
  id       INTEGER PRIMARY KEY,
  at       TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  amount   INTEGER NOT NULL,
  reason   TEXT NOT NULL,
  focus_id INTEGER REFERENCES focus_sessions(id) ON DELETE SET NULL
);

-- The companion items the user has bought.
CREATE TABLE owned_items (
  item_key    TEXT NOT NULL PRIMARY KEY,
  acquired_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);
