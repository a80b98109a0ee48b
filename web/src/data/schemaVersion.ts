// The newest schema version: how many migration scripts there are, counted by the build from their
// names (vite.config.ts), so that what needs only the number (the cloud sync's commits) does not
// carry every script's text into the screens' script. `MIGRATIONS.length` is the same number
// (data/migrations.ts, which its test checks).
declare const __QUILLBEE_SCHEMA_VERSION__: number;

export const NEWEST_SCHEMA_VERSION: number = __QUILLBEE_SCHEMA_VERSION__;
