// Materials and notes in Chromium against the headless shell: files chosen through the shell's
// file dialog (its prompt, answered here with the paths a person would pick), previews served from
// the Materials folder, a note that saves as it is typed, the chips, and delete with Undo. The tests
// run in order on one data folder: each builds on the last.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { navButton, toastOf, useApp } from "./support/app-page.mjs";
import { eventually, filesIn } from "./support/program.mjs";

const PDF = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
const TEXT = "Week 1: the cell membrane is a lipid bilayer.\n<script>window.__ran = true</script>\n";

let data;
let originals;
let s;
let page;

useApp({ onboard: true }, (opened) => ({ session: s, page, data } = opened));
before(() => {
  originals = mkdtempSync(join(tmpdir(), "quillbee-originals-"));
  writeFileSync(join(originals, "Reading 1.pdf"), PDF);
  writeFileSync(join(originals, "week 1.txt"), TEXT);
});

after(() => {
  if (originals) rmSync(originals, { recursive: true, force: true });
});

const nav = (label) => navButton(page, label);
const header = () => page.locator(".page-header");
const row = (title) => page.locator(".library-row", { hasText: title });
const rowTitles = () => page.locator(".library-row-title").allInnerTexts();
const toast = (text) => toastOf(page, text);

/** Answers the next file dialog (the headless shell's prompt) with `answer`; resolves to what it asked. */
function answerDialog(answer) {
  return new Promise((done) =>
    page.once("dialog", async (dialog) => {
      const asked = dialog.message();
      await dialog.accept(answer);
      done(asked);
    }),
  );
}

test("a PDF and a text file are imported through the file dialog", async () => {
  await nav("Materials").click();
  await page.getByText("Your library is empty").waitFor();
  const asked = answerDialog(JSON.stringify([join(originals, "Reading 1.pdf"), join(originals, "week 1.txt")]));
  await header().getByRole("button", { name: "Add files" }).click();
  assert.match(await asked, /^Add study materials\n/);
  await toast("Added 2 files. Copies are kept in your Quillbee library.").waitFor();
  const stored = filesIn(join(data.dir, "Materials")).sort();
  assert.equal(stored.length, 2);
  assert.match(stored[0], /^\d{8}-\d{6}-\d{3}-Reading 1\.pdf$/);
  assert.match(stored[1], /^\d{8}-\d{6}-\d{3}-week 1\.txt$/);
  const rows = await s.select("SELECT title, kind, original_name, size_bytes FROM materials ORDER BY id");
  assert.deepEqual(rows, [
    { title: "Reading 1", kind: "pdf", original_name: "Reading 1.pdf", size_bytes: Buffer.byteLength(PDF) },
    { title: "week 1", kind: "text", original_name: "week 1.txt", size_bytes: Buffer.byteLength(TEXT) },
  ]);
});

test("the PDF previews in a frame from the Materials folder and the text file as text", async () => {
  await row("Reading 1").click();
  const frame = page.locator("iframe.material-frame");
  await frame.waitFor();
  const src = await frame.getAttribute("src");
  assert.match(src, /^\/preview\/.+Reading%201\.pdf\?token=/);
  const served = await page.evaluate(async (url) => {
    const r = await fetch(url);
    return { status: r.status, type: r.headers.get("Content-Type"), start: (await r.text()).slice(0, 5) };
  }, src);
  assert.deepEqual(served, { status: 200, type: "application/pdf", start: "%PDF-" });
  assert.ok((await frame.boundingBox()).height >= 420);

  await row("week 1").click();
  const text = page.locator("pre.material-text");
  await text.waitFor();
  assert.equal(await text.textContent(), TEXT);
  assert.equal(await page.evaluate(() => window.__ran ?? false), false);
  assert.deepEqual(s.errors, []);
});

test("a note shows “Saving…” while it is typed and “Saved” once it is stored", async () => {
  await header().getByRole("button", { name: "New note" }).click();
  const status = page.locator(".note-editor .save-status");
  await status.getByText("Saved", { exact: true }).waitFor();
  await page.getByLabel("Note title").fill("Membranes");
  await page.getByRole("textbox", { name: "Note", exact: true }).pressSequentially("# Lipids\n- bilayer", { delay: 20 });
  await status.getByText("Saving…").waitFor();
  await status.getByText("Saved", { exact: true }).waitFor();
  await eventually(async () => {
    const [note] = await s.select("SELECT title, body FROM notes");
    return note?.title === "Membranes" && note.body === "# Lipids\n- bilayer";
  }, 10_000, "the note to be stored");
  await page.getByRole("group", { name: "Note view" }).getByRole("button", { name: "Read" }).click();
  assert.equal(await page.locator(".prose h1").innerText(), "Lipids");
  assert.equal(await page.locator(".prose li").innerText(), "bilayer");
});

/** Puts `text` on the clipboard and pastes it into the focused field as Ctrl+V does. */
async function paste(text) {
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(page.url()).origin });
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press("Control+V");
}

/** `n` characters of lecture-like lines. */
const lectureText = (n) => "The membrane is a lipid bilayer; proteins float in it.\n".repeat(Math.ceil(n / 55)).slice(0, n);

test("a large paste into a note is stored whole, and one the database cannot hold is refused and the note keeps its text", async () => {
  await page.getByRole("group", { name: "Note view" }).getByRole("button", { name: "Write" }).click();
  const body = page.getByRole("textbox", { name: "Note", exact: true });
  const status = page.locator(".note-editor .save-status");
  await body.focus();
  await page.keyboard.press("Control+End");
  const large = lectureText(1_000_000);
  await paste(large);
  const kept = `# Lipids\n- bilayer${large}`;
  await eventually(async () => {
    const [note] = await s.select("SELECT body = ?1 AS whole FROM notes WHERE title = 'Membranes'", [kept]);
    return note?.whole === 1;
  }, 20_000, "the pasted text to be stored whole");
  await status.getByText("Saved", { exact: true }).waitFor();

  // Over 8 MB (8,388,608 bytes) with what the note holds already.
  await paste(lectureText(7_500_000));
  await toast("A value in this query is longer than 8 MB, more than Quillbee keeps in one field.").waitFor();
  assert.equal(await body.evaluate((field) => field.value.length), kept.length, "the field keeps the note's text");
  await status.getByText("Saved", { exact: true }).waitFor();
  const [note] = await s.select("SELECT body = ?1 AS same FROM notes WHERE title = 'Membranes'", [kept]);
  assert.equal(note.same, 1, "the stored note keeps its text");
});

test("the chips keep one kind", async () => {
  await page.getByRole("button", { name: "Notes", exact: true }).click();
  await eventually(async () => JSON.stringify(await rowTitles()) === JSON.stringify(["Membranes"]), 5_000, "notes only");
  await page.getByRole("button", { name: "PDFs", exact: true }).click();
  await eventually(async () => JSON.stringify(await rowTitles()) === JSON.stringify(["Reading 1"]), 5_000, "PDFs only");
  await page.getByRole("button", { name: "All", exact: true }).click();
  await eventually(async () => (await rowTitles()).length === 3, 5_000, "everything");
});

test("a deleted file comes back with Undo", async () => {
  await row("Reading 1").click();
  await page.locator(".material-viewer").getByRole("button", { name: "Delete" }).click();
  await toast("Moved “Reading 1” to Recently deleted").waitFor();
  await eventually(async () => !(await rowTitles()).includes("Reading 1"), 5_000, "the row to go");
  await toast("Moved “Reading 1” to Recently deleted").getByRole("button", { name: "Undo" }).click();
  await eventually(async () => (await rowTitles()).includes("Reading 1"), 5_000, "the row to come back");
  const [material] = await s.select("SELECT deleted_at FROM materials WHERE title = 'Reading 1'");
  assert.equal(material.deleted_at, null);
  assert.equal(filesIn(join(data.dir, "Materials")).length, 2, "the stored copy stays");
  assert.deepEqual(s.errors, []);
});

test("a library of hundreds draws only the rows near the screen, and scrolling and the Tab key still reach every row", async () => {
  await s.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
     INSERT INTO notes (title, body, updated_at) SELECT 'Long note ' || i, '', strftime('%Y-%m-%dT%H:%M:%SZ', '2020-01-01', '-' || i || ' minutes') FROM n`,
  );
  // Opened afresh, the page reads the rows written past it.
  await nav("Home").click();
  await nav("Materials").click();
  const total = 403;
  const rows = page.locator(".library-row");
  await page.locator(`.library-row[aria-setsize="${total}"]`).first().waitFor();
  const drawn = await rows.count();
  assert.ok(drawn < 80, `${drawn} of ${total} rows drawn`);
  const at = (n) => page.locator(`.library-row[aria-posinset="${n}"]`);

  // The Tab key walks on past the rows first drawn: each row it reaches brings the next one.
  await at(1).focus();
  for (let n = 1; n < drawn + 5; n++) {
    await at(n + 1).waitFor();
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-posinset")), String(n + 1));
  }

  // A focused row stays drawn, and focused, when the list scrolls far away from it.
  const scroller = page.locator(".page-scroll");
  await scroller.evaluate((el) => el.scrollTo(0, 0));
  await at(3).focus();
  await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await page.locator(".library-row", { hasText: "Long note 400" }).waitFor();
  assert.equal(await at(total).count(), 1);
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-posinset")), "3");
  assert.ok((await rows.count()) < 80);
  assert.deepEqual(s.errors, []);
});

test("a browser that will not ask for a path is told that choosing files needs the window", async () => {
  // No one answers the page's questions here: the browser dismisses them at once, as a browser
  // with dialogs blocked does.
  const before = filesIn(join(data.dir, "Materials")).length;
  await header().getByRole("button", { name: "Add files" }).click();
  await toast("Choosing files and folders needs the Quillbee desktop window: this browser did not ask for a path.").waitFor();
  assert.equal(filesIn(join(data.dir, "Materials")).length, before);
  await nav("Settings").click();
  await page.getByRole("button", { name: /Data & backups/ }).click();
  await page.getByRole("button", { name: "Export JSON…" }).click();
  await page.locator(".toast.error", { hasText: "needs the Quillbee desktop window" }).last().waitFor();
  assert.deepEqual(s.errors, []);
});
