// The browser's own data in a build without an account: whose it is and where it is stored. A module
// of constants alone, so that the build can name the database worker that reads it from the page's
// head (vite/databaseWorker.ts).

/** The user id of the browser's own data in a build without an account. */
export const LOCAL_USER_ID = "local";

/** The browser-store key of that user's database. */
export const LOCAL_DATABASE_KEY = `db:${LOCAL_USER_ID}`;
