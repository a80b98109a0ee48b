-- Quillbee schema, version 3 (google): bookkeeping for the Google Calendar
-- sync. It records which item became which Google event, and a hash of what
-- was last sent so that unchanged items are skipped. Removing a row here never
-- touches the item itself.

-- key names the synced item, for example 'a:12' (assignment 12), 'e:3'
-- (event 3), 's:7' (study session 7) or 'plan:2026-10-24' (the daily plan of
-- that date). day is the local date of the event, so that old history can be
-- left alone.
CREATE TABLE google_sync (
  key       TEXT NOT NULL PRIMARY KEY,
  event_id  TEXT NOT NULL,
  hash      TEXT NOT NULL,
  day       TEXT NOT NULL,
  synced_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);
