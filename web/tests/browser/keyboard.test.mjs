// The keyboard in Chromium against the headless shell: an open dialog owns the focus and the keys
// (a key meant for it never reaches the page behind it), every dialog gives the focus back to the
// control that opened it, a view that replaces the focused control hands the focus to its heading,
// radio swatches follow the arrow keys and frameless fields show where the focus is. The tests run
// in order on one data folder.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

let s;
let page;

useApp({ onboard: true }, (opened) => ({ session: s, page } = opened));

const nav = (label) => navButton(page, label);
/** What has the focus: its tag, its accessible label or text, and whether it is the page itself. */
const focused = () =>
  page.evaluate(() => {
    const el = document.activeElement;
    return { tag: el?.tagName ?? null, text: (el?.getAttribute("aria-label") || el?.textContent || "").trim(), body: el === document.body || el === null };
  });
/** Whether the focused element, or one of its five nearest ancestors, draws a focus outline. */
const focusRingShown = () =>
  page.evaluate(() => {
    for (let el = document.activeElement, up = 0; el && up < 6; el = el.parentElement, up++) {
      const style = getComputedStyle(el);
      if (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2) return true;
    }
    return false;
  });

test("Enter in the dialog that ends a focus session closes it and starts nothing", async () => {
  await nav("Focus").click();
  await page.getByLabel("What are you studying?").fill("Stoichiometry problems");
  await page.getByRole("button", { name: "Start focusing" }).click();
  await page.getByRole("button", { name: "Finish session" }).click();
  const dialog = page.getByRole("dialog", { name: "Session ended" });
  await dialog.waitFor();
  await eventually(async () => (await focused()).text === "Nice", 5_000, "the dialog's button to have the focus");
  // The page behind the dialog focuses its own field as it draws, which on a busy machine can come
  // after the dialog took the focus: the focus stays in the dialog all the same.
  await page.evaluate(() => document.querySelector("main input")?.focus());
  assert.equal((await focused()).text, "Nice");
  await page.keyboard.press("Enter");
  await dialog.waitFor({ state: "detached" });
  const sessions = await s.select("SELECT status FROM focus_sessions ORDER BY id");
  assert.equal(sessions.filter((row) => row.status === "running").length, 0, JSON.stringify(sessions));
});

test("a page shortcut waits while a dialog is open, so a typed title is kept", async () => {
  await nav("Calendar").click();
  await page.getByRole("button", { name: "New event" }).click();
  const dialog = page.getByRole("dialog", { name: "New event" });
  const heading = await page.locator("main h1").textContent();
  await dialog.getByLabel("Title").fill("Lab safety briefing");
  await page.keyboard.press("Control+2");
  await page.keyboard.press("Control+,");
  assert.equal(await dialog.getByLabel("Title").inputValue(), "Lab safety briefing");
  assert.equal(await page.locator("main h1").textContent(), heading);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  // Once it has closed the shortcuts work again.
  await page.keyboard.press("Control+2");
  await page.locator("main h1", { hasText: "Courses" }).waitFor();
});

// Dialogs whose first field takes the focus as it mounts: closing them gives it back all the same.
for (const [where, opener, title] of [
  ["Calendar", "New event", "New event"],
  ["Home", "Log study", "Log study time"],
  ["Flashcards", "New deck", "New deck"],
]) {
  test(`closing “${title}” gives the focus back to “${opener}”`, async () => {
    await nav(where).click();
    const button = page.locator("main").getByRole("button", { name: opener, exact: true }).first();
    await button.focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: title });
    await eventually(async () => (await focused()).tag === "INPUT", 5_000, "the dialog's field to have the focus");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(await focused(), { tag: "BUTTON", text: opener, body: false });
  });
}

test("“Study now” hands the focus to the review's heading", async () => {
  await s.sql("INSERT INTO flashcard_decks (title) VALUES ('Neurons')");
  await s.sql("INSERT INTO flashcards (deck_id, front, back) VALUES (1, 'Axon', 'Carries signals away')");
  await page.reload();
  await nav("Flashcards").click();
  const study = page.getByRole("button", { name: "Study now" });
  await eventually(async () => !(await study.isDisabled()), 5_000, "a card to be due");
  await study.focus();
  await page.keyboard.press("Enter");
  await eventually(async () => (await focused()).tag === "H1", 5_000, "the heading to have the focus");
  await page.keyboard.press("Escape");
});

test("“Add category” puts the focus in the new line, and the arrow keys choose a colour", async () => {
  await nav("Courses").click();
  await page.getByRole("button", { name: /^(New course|Add your first course)$/ }).first().click();
  const dialog = page.getByRole("dialog", { name: "New course" });
  await dialog.getByRole("button", { name: "Add category" }).click();
  assert.deepEqual(await focused(), { tag: "INPUT", text: "Category", body: false });
  // A blank category is refused aloud once the student tries to create the course.
  await dialog.getByLabel("Course code").fill("CHEM 110");
  await dialog.getByLabel("Name", { exact: true }).fill("General chemistry");
  await dialog.getByRole("button", { name: "Create course" }).click();
  await dialog.getByRole("alert").first().waitFor();

  const colours = dialog.getByRole("radiogroup", { name: "Course colour" });
  const checked = () => colours.locator("[aria-checked='true']").getAttribute("aria-label");
  const first = await checked();
  await colours.locator("[aria-checked='true']").focus();
  await page.keyboard.press("ArrowRight");
  const second = await checked();
  assert.notEqual(second, first);
  assert.equal((await focused()).text, second);
  await page.keyboard.press("ArrowLeft");
  assert.equal(await checked(), first);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
});

test("the quick-add line and the focus page's to-do field show where the focus is", async () => {
  await page.keyboard.press("Control+n");
  await page.locator(".quick-add input").waitFor();
  await eventually(async () => (await focused()).tag === "INPUT", 5_000, "the line to have the focus");
  assert.equal(await focusRingShown(), true, "the quick-add line shows no focus");
  await page.keyboard.press("Escape");
  await nav("Focus").click();
  await page.getByLabel("New to-do").focus();
  assert.equal(await focusRingShown(), true, "the to-do field shows no focus");
});

test("a weekly series that ends before the event's date is refused with a sentence", async () => {
  await nav("Calendar").click();
  await page.getByRole("button", { name: "New event" }).click();
  const dialog = page.getByRole("dialog", { name: "New event" });
  await dialog.getByLabel("Title").fill("Tutorial");
  await dialog.getByLabel("Date").fill("2026-10-12");
  await dialog.getByLabel("Repeat weekly").check();
  await dialog.getByLabel("Repeat until").fill("2026-10-05");
  await dialog.getByRole("alert").filter({ hasText: "The series can’t end before the event’s date." }).waitFor();
  assert.equal(await dialog.getByRole("button", { name: "Add", exact: true }).isDisabled(), true);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual(await s.select("SELECT title FROM events WHERE title = 'Tutorial'"), []);
});
