// Closing the real window a moment after typing keeps what was typed: the editor's save would come
// 800 ms after the last keystroke, but every way of closing first lets the page write it. Each way
// closes its own program, so each test starts one.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, freshDataDir } from "./support/program.mjs";
import { DIALOG, has, navX } from "./support/window-page.mjs";
import { openWindow } from "./support/window-session.mjs";

const BEFORE = "Lab report";
const AFTER = "Lab report on osmosis";

/** The titles in the database file itself, read once the program has ended. */
const storedTitles = (dir) =>
  execFileSync("sqlite3", [join(dir, "quillbee.sqlite3"), "SELECT title FROM assignments ORDER BY id"], { encoding: "utf8" })
    .trim()
    .split("\n");

/** Opens an existing assignment's editor, types a new name, and closes the window `close`'s way at once. */
async function typeAndClose(close) {
  const data = freshDataDir();
  const { session, page } = await openWindow(data.dir, {
    seed: [{ sql: "INSERT INTO assignments (title) VALUES (?1)", params: [BEFORE] }],
    onboard: true,
  });
  try {
    await page.click(navX("Assignments"));
    await page.click(`//button[${has("assignment-main")}]`);
    await page.fill(page.field("Name"), AFTER);
    await page.shown(`${DIALOG}//*[normalize-space(.)="Saving…"]`, "the editor's pending save");
    await close(session);
    assert.equal(await session.exitStatus(), 0);
    assert.deepEqual(storedTitles(data.dir), [AFTER]);
  } finally {
    await session.stop();
    data.remove();
  }
}

test("SIGTERM right after typing keeps the change", () => typeAndClose((session) => session.signal("SIGTERM")));

test("the close button right after typing keeps the change", () => typeAndClose((session) => session.pressClose()));

test("Ctrl+Q right after typing keeps the change", () => typeAndClose((session) => session.pressKeys("ctrl+q")));

test("a driver closing the window right after typing keeps the change", () =>
  typeAndClose(async ({ driver }) => {
    // The program may be gone before the driver hears back.
    await driver.close().catch(() => {});
  }));

/**
 * Another program holding the database's write lock, as a database browser with changes pending
 * does; `release` ends its transaction and lets it go.
 */
async function holdWriteLock(file) {
  const holder = spawn(
    "python3",
    [
      "-c",
      "import sqlite3, sys\n" +
        "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n" +
        "db.execute('BEGIN IMMEDIATE')\n" +
        "print('held', flush=True)\n" +
        "sys.stdin.read()\n" +
        "db.execute('ROLLBACK')\n",
      file,
    ],
    { stdio: ["pipe", "pipe", "inherit"] },
  );
  await new Promise((held, failed) => {
    holder.stdout.once("data", held);
    holder.once("exit", (code) => failed(new Error(`the lock holder ended (${code})`)));
  });
  const ended = new Promise((done) => holder.once("exit", done));
  return {
    release: () => {
      holder.stdin.end();
      return ended;
    },
  };
}

test("an edit refused while another program holds the database is saved at the next start", async () => {
  const data = freshDataDir();
  const { session, page } = await openWindow(data.dir, {
    seed: [{ sql: "INSERT INTO assignments (title) VALUES (?1)", params: [BEFORE] }],
    onboard: true,
  });
  let lock;
  let again;
  try {
    await page.click(navX("Assignments"));
    await page.click(`//button[${has("assignment-main")}]`);
    lock = await holdWriteLock(join(data.dir, "quillbee.sqlite3"));
    await page.fill(page.field("Name"), AFTER);
    await page.shown(`${DIALOG}//*[starts-with(normalize-space(.), "Not saved")]`, "the refused save");
    session.signal("SIGTERM");
    assert.equal(await session.exitStatus(), 0);
    assert.deepEqual(storedTitles(data.dir), [BEFORE]);
    await lock.release();
    lock = undefined;
    again = await openWindow(data.dir);
    await eventually(() => storedTitles(data.dir)[0] === AFTER, 20_000, "the kept edit to be saved");
  } finally {
    await lock?.release();
    await again?.session.stop();
    await session.stop();
    data.remove();
  }
});
