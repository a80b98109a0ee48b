-- Quillbee schema, version 5 (google_calendars): each course gets its own
-- Google calendar, so that its events can show the exact course colour
-- (Google offers only 11 fixed colours per event).

-- The calendar an event lives in: 'main', or 'course:' followed by the course
-- id. Rows synced before this version all live in the main calendar.
ALTER TABLE google_sync ADD COLUMN calendar TEXT NOT NULL DEFAULT 'main';
