// The five schema scripts the native core applies to the desktop database; the in-browser database
// applies the same ones.

import init from "../../../native/migrations/0001_init.sql?raw";
import focus from "../../../native/migrations/0002_focus.sql?raw";
import google from "../../../native/migrations/0003_google.sql?raw";
import fsrs from "../../../native/migrations/0004_fsrs.sql?raw";
import googleCalendars from "../../../native/migrations/0005_google_calendars.sql?raw";

export interface Migration {
  version: number;
  name: string;
  sql: string;
}

export const MIGRATIONS: readonly Migration[] = [
  { version: 1, name: "init", sql: init },
  { version: 2, name: "focus", sql: focus },
  { version: 3, name: "google", sql: google },
  { version: 4, name: "fsrs", sql: fsrs },
  { version: 5, name: "google_calendars", sql: googleCalendars },
];

export const SCHEMA_VERSION = 5;
