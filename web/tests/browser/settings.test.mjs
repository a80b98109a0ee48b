// The Settings page in Chromium against the headless shell: backups, restore, exports, appearance
// across a restart and Recently deleted. The page's clock is fixed; the tests run in order on one
// data folder and each builds on the last. Native file dialogs are the headless shell's prompts,
// answered here with the path a person would choose.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { toastOf, useApp } from "./support/app-page.mjs";
import { eventually, filesIn } from "./support/program.mjs";

const CLOCK = "2026-03-02T09:00:00Z";
const WHOLE_PATH_NEEDED =
  "Type the whole path, starting with / (for example /home/you/Documents/grades.csv): a bare file name names no folder.";

let data;
let exportsDir;
let s;
let page;

const fixture = useApp({ clock: CLOCK, onboard: true }, (opened) => ({ session: s, page, data } = opened));
before(() => {
  exportsDir = mkdtempSync(join(tmpdir(), "quillbee-exports-"));
});

after(() => {
  if (exportsDir) rmSync(exportsDir, { recursive: true, force: true });
});

const mainNav = () => page.getByRole("navigation", { name: "Main" });
const section = (label) => page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: label });
const toast = (text) => toastOf(page, text);
const backupRows = () => page.locator(".backup-row");

async function openSettings(label) {
  await mainNav().getByRole("button", { name: /^Settings\b/ }).click();
  await section(label).click();
  await page.locator('.settings-nav [aria-current="page"]', { hasText: label }).waitFor();
}

/** Answers the next file dialog (the headless shell's prompt) with `path`; resolves to what it asked. */
function answerDialog(path) {
  return new Promise((done) =>
    page.once("dialog", async (dialog) => {
      const asked = { message: dialog.message(), suggested: dialog.defaultValue() };
      await dialog.accept(path);
      done(asked);
    }),
  );
}

test("seven backups show five rows and “Show all 7”", async () => {
  for (let i = 0; i < 7; i++) await s.call("backup_create", { reason: "manual" });
  await openSettings("Data & backups");
  await eventually(async () => (await backupRows().count()) === 5, 10_000, "five backup rows");
  await backupRows().first().getByText("Made by you").waitFor();
  await page.getByRole("button", { name: "Show all 7" }).click();
  assert.equal(await backupRows().count(), 7);
  await page.getByRole("button", { name: "Show fewer" }).click();
  assert.equal(await backupRows().count(), 5);
  assert.deepEqual(s.errors, []);
});

test("a backup restored through the dialog replaces the data and the page starts again", async () => {
  // The backups hold no course; this one is added after them.
  await s.sql("INSERT INTO courses (code, name) VALUES ('ZOO 1', 'Zoology')");
  await page.evaluate(() => (window.__beforeRestore = true));
  await backupRows().first().getByRole("button", { name: "Restore…" }).click();
  const dialog = page.getByRole("dialog", { name: "Restore this backup?" });
  await dialog.getByText("This backup passed its integrity check and contains:").waitFor();
  assert.equal(await dialog.locator(".restore-counts div", { hasText: "Courses" }).locator("dd").innerText(), "0");
  await dialog.getByRole("button", { name: "Restore", exact: true }).click();
  const replace = page.getByRole("dialog", { name: "Replace your current data?" });
  await replace.getByRole("button", { name: "Restore", exact: true }).click();
  await toast("Restored. Reloading…").waitFor();
  await eventually(() => page.evaluate(() => window.__beforeRestore === undefined).catch(() => false), 10_000, "the reload");
  await mainNav().waitFor();
  assert.deepEqual(await s.select("SELECT code FROM courses"), []);
  assert.ok(filesIn(join(data.dir, "Backups")).some((f) => f.endsWith("-pre-restore.sqlite3")), "the current data was backed up first");
});

test("JSON and CSV exports go to the chosen places", async () => {
  await openSettings("Data & backups");
  const jsonPath = join(exportsDir, "everything.json");
  const asked = answerDialog(jsonPath);
  await page.getByRole("button", { name: "Export JSON…" }).click();
  assert.deepEqual(await asked, { message: "Export Quillbee data\nType the whole path to save at (.json):", suggested: "Quillbee Export 2026-03-02.json" });
  await toast("Exported").first().waitFor();
  const document = JSON.parse(readFileSync(jsonPath, "utf8"));
  assert.equal(document.format, "quillbee-export");
  assert.ok(Array.isArray(document.tables.courses));

  const askedFolder = answerDialog(exportsDir);
  await page.getByRole("button", { name: "Export CSV…" }).click();
  assert.match((await askedFolder).message, /^Choose where to save the CSV export\n/);
  await toast("Exported CSV files").waitFor();
  const folder = readdirSync(exportsDir).find((name) => name.startsWith("Quillbee Export "));
  assert.ok(folder, "an export folder was made");
  assert.deepEqual(readdirSync(join(exportsDir, folder)).sort(), [
    "assignments.csv",
    "courses.csv",
    "events.csv",
    "goals.csv",
    "grade_categories.csv",
    "materials.csv",
    "notes.csv",
    "study_sessions.csv",
  ]);
});

test("a bare file name typed for an export is refused, and nothing lands where the program runs", async () => {
  // The headless shell runs in this process's working folder.
  const strayFile = join(process.cwd(), "grades.json");
  await openSettings("Data & backups");
  const asked = answerDialog("grades.json");
  await page.getByRole("button", { name: "Export JSON…" }).click();
  await asked;
  await toast(WHOLE_PATH_NEEDED).first().waitFor();
  assert.equal(existsSync(strayFile), false);
});

test("a backup that fails where even its state file cannot be written shows its failure", async () => {
  await openSettings("Data & backups");
  // A full disk fails the backup and the state file's replacement alike; a file where Backups
  // belongs and a folder where the state file's temporary copy goes do the same by structure.
  const backups = join(data.dir, "Backups");
  const stateTemp = join(data.dir, "backup-state.tmp-write");
  renameSync(backups, backups + "-kept");
  writeFileSync(backups, "not a folder");
  mkdirSync(join(stateTemp, "x"), { recursive: true });
  try {
    await page.getByRole("button", { name: "Back up now" }).click();
    const banner = page.getByRole("alert").filter({ hasText: "The last backup failed" });
    await banner.getByText(/Backup folder unavailable: /).waitFor();
    await banner.getByRole("button", { name: "Try again" }).waitFor();
  } finally {
    rmSync(backups, { force: true });
    renameSync(backups + "-kept", backups);
    rmSync(stateTemp, { recursive: true, force: true });
  }
});

test("the theme and accent chosen stay after a restart", async () => {
  await openSettings("Appearance");
  await page.getByRole("group", { name: "Theme" }).getByRole("button", { name: "Dark" }).click();
  await page.getByRole("radio", { name: "Plum" }).click();
  const look = () =>
    page.evaluate(() => ({ theme: document.documentElement.dataset.theme, accent: document.documentElement.style.getPropertyValue("--accent") }));
  await eventually(async () => (await look()).accent === "#8E4F86", 5_000, "the accent to apply");
  assert.deepEqual(await look(), { theme: "dark", accent: "#8E4F86" });
  await eventually(async () => (await s.select("SELECT value FROM settings WHERE key = 'appearance'")).length === 1, 5_000, "the write");

  assert.equal(await s.close(), 0);
  s = await fixture.reopen();
  page = s.page;
  await mainNav().waitFor();
  assert.deepEqual(await look(), { theme: "dark", accent: "#8E4F86" });
  await openSettings("Appearance");
  assert.equal(await page.getByRole("radio", { name: "Plum" }).getAttribute("aria-checked"), "true");
  assert.equal(await page.getByRole("group", { name: "Theme" }).getByRole("button", { name: "Dark" }).getAttribute("aria-pressed"), "true");
});

test("a deleted assignment comes back from Recently deleted once its toast is gone, and goes for good after a safety backup", async () => {
  await s.sql("INSERT INTO assignments (title) VALUES ('Lab report')");
  await mainNav().getByRole("button", { name: /^Assignments\b/ }).click();
  const row = page.locator(".assignment-row", { hasText: "Lab report" });
  await row.getByRole("button", { name: "More" }).click();
  await page.getByRole("menuitem", { name: "Delete" }).click();
  const moved = toast("Moved “Lab report” to Recently deleted");
  await moved.waitFor();
  // No Undo now: the toast goes by itself.
  await moved.waitFor({ state: "detached", timeout: 10_000 });
  await row.waitFor({ state: "detached" });

  await openSettings("Recently deleted");
  const item = page.locator(".trash-row", { hasText: "Lab report" });
  await item.getByText("Assignment · Deleted").waitFor();
  await item.getByRole("button", { name: "Restore" }).click();
  await toast("Restored “Lab report”").waitFor();
  await page.getByText("Nothing here").waitFor();
  assert.deepEqual(await s.select("SELECT deleted_at FROM assignments"), [{ deleted_at: null }]);
  await mainNav().getByRole("button", { name: /^Assignments\b/ }).click();
  await row.waitFor();

  // Deleted again and then for good: the desktop backs up first and says so.
  await s.sql("UPDATE assignments SET deleted_at = strftime('%Y-%m-%dT%H:%M:%SZ','now')");
  await openSettings("Recently deleted");
  await item.getByRole("button", { name: "Delete" }).click();
  const ask = page.getByRole("dialog", { name: "Permanently delete “Lab report”?" });
  await ask.getByText("A safety backup is made first, so it can still be recovered by restoring that backup.", { exact: false }).waitFor();
  await ask.getByRole("button", { name: "Delete permanently" }).click();
  await toast("Deleted “Lab report”").waitFor();
  assert.deepEqual(await s.select("SELECT id FROM assignments"), []);
  assert.deepEqual(await s.select("SELECT kind, entity, entity_id, summary FROM activity WHERE kind = 'purged'"), [
    { kind: "purged", entity: "assignments", entity_id: null, summary: "Permanently deleted “Lab report”" },
  ]);
  assert.ok(filesIn(join(data.dir, "Backups")).some((f) => f.endsWith("-pre-delete.sqlite3")), "a pre-delete backup was made");
  assert.deepEqual(s.errors, []);
});
