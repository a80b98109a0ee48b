// Courses, assignments and grades in Chromium against the headless shell, with the page's clock
// fixed on Monday 2 March 2026. The tests run in order on one data folder: each builds on the last.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const TODAY = "2026-03-02T09:00:00";
const TITLE = "Lab report";

let s;
let page;

useApp({ clock: TODAY, onboard: true }, (opened) => ({ session: s, page } = opened));

const nav = (label) => navButton(page, label);
const heading = (text) => page.locator("main h1", { hasText: text });
const toast = (text) => page.getByText(text, { exact: true });
const assignment = async () => (await s.select("SELECT status, due_date, due_time, priority, points_earned, points_possible FROM assignments"))[0];

test("a course with grading categories is added through the Courses page", async () => {
  await nav("Courses").click();
  await page.getByRole("button", { name: "Add your first course" }).click();
  const dialog = page.getByRole("dialog", { name: "New course" });
  await dialog.getByLabel("Course code").fill("BIO 101");
  await dialog.getByLabel("Name", { exact: true }).fill("Cell Biology");
  await dialog.getByLabel("Units").fill("4");
  for (const [name, weight] of [
    ["Labs", "40"],
    ["Exams", "60"],
  ]) {
    await dialog.getByRole("button", { name: "Add category" }).click();
    await dialog.getByLabel("Category", { exact: true }).last().fill(name);
    await dialog.getByLabel("Weight percent").last().fill(weight);
  }
  await dialog.getByText("Total 100%").waitFor();
  await dialog.getByRole("button", { name: "Create course" }).click();
  await heading("BIO 101").waitFor();
  await nav("BIO 101").waitFor();
  const cats = await s.select("SELECT name, weight FROM grade_categories ORDER BY weight");
  assert.deepEqual(cats, [
    { name: "Labs", weight: 40 },
    { name: "Exams", weight: 60 },
  ]);
});

test("a quick-added line shows on the Assignments page and the course page", async () => {
  await nav("Home").click();
  await page.keyboard.press("Control+n");
  const line = page.getByRole("textbox", { name: "Describe the assignment" });
  // The card sits near the top of the window, clear of the centre where the other dialogs open.
  const card = await page.getByRole("dialog", { name: "Quick add" }).boundingBox();
  const height = page.viewportSize().height;
  assert.ok(Math.abs(card.y - 0.16 * height) < 4, `the quick-add card starts at ${card.y} px of ${height}`);
  await line.fill(`${TITLE} BIO 101 fri 5pm !high`);
  await line.press("Enter");
  await line.waitFor({ state: "detached" });
  assert.deepEqual(await assignment(), {
    status: "todo",
    due_date: "2026-03-06",
    due_time: "17:00",
    priority: 2,
    points_earned: null,
    points_possible: null,
  });
  await nav("Assignments").click();
  await page.getByRole("checkbox", { name: `Mark “${TITLE}” done` }).waitFor();
  await nav("BIO 101").click();
  await heading("BIO 101").waitFor();
  await page.locator("main").getByText(TITLE).first().waitFor();
});

test("marking it done offers Undo, which brings it back", async () => {
  await nav("Assignments").click();
  await page.getByRole("checkbox", { name: `Mark “${TITLE}” done` }).click();
  await toast(`Finished “${TITLE}”`).waitFor();
  assert.equal((await assignment()).status, "done");
  await page.getByRole("button", { name: "Undo" }).click();
  await page.getByRole("checkbox", { name: `Mark “${TITLE}” done` }).waitFor();
  assert.equal((await assignment()).status, "todo");
});

test("a recorded mark changes the course grade, the projection and the term GPA", async () => {
  const figure = (label) => page.locator("main .figure", { hasText: label }).locator(".figure-value");
  await nav("Grades").click();
  await heading("Grades").waitFor();
  await page.getByText("Record marks as you get them back").waitFor();
  assert.equal(await figure("Projected final").innerText(), "—");
  await nav("BIO 101").click();
  const grade = page.locator("main .figure-value");
  await grade.getByText("—").waitFor();

  await nav("Assignments").click();
  await page.locator(".assignment-main", { hasText: TITLE }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Grade category").selectOption({ label: "Labs (40%)" });
  await dialog.getByLabel("Mark earned").fill("45");
  await dialog.getByLabel("Out of").fill("50");
  await dialog.getByRole("button", { name: "Done" }).click();
  await dialog.waitFor({ state: "detached" });
  const row = await eventually(async () => {
    const a = await assignment();
    return a.points_possible === 50 && a;
  }, 10_000, "the mark to be saved");
  assert.deepEqual([row.points_earned, row.points_possible, row.status], [45, 50, "done"]);

  // A mark finishes the work, so the row moves from Open to Done, where it shows the mark.
  await page.locator(".toolbar").getByRole("button", { name: "Done", exact: true }).click();
  await page.locator(".assignment-row", { hasText: TITLE }).getByText("90%", { exact: true }).waitFor();

  await nav("BIO 101").click();
  await grade.getByText(/90%/).waitFor();
  await nav("Grades").click();
  await page.getByText("Term GPA 9.00 of 9, from current grades in 1 course").waitFor();
  await figure("Current grade").getByText("90.0%").waitFor();
  // Exams holds no work yet, so it adds nothing to the projection: only the Labs share counts.
  assert.equal(await figure("Secured so far").innerText(), "36.0 / 100");
  assert.equal(await figure("Projected final").innerText(), "36.0%");
});

test("dragging the assignment to another day of the month view moves its due date", async () => {
  await nav("Assignments").click();
  await page.getByRole("button", { name: "Calendar", exact: true }).click();
  await page.getByRole("heading", { name: "March 2026" }).waitFor();
  const pill = page.locator(".cal-pill", { hasText: TITLE });
  const target = page.locator('.month-cell[aria-label="Monday, March 9"]');
  await pill.dragTo(target);
  await toast(`Moved “${TITLE}” to Mar 9`).waitFor();
  assert.equal((await assignment()).due_date, "2026-03-09");
  await target.locator(".cal-pill", { hasText: TITLE }).waitFor();
  await page.getByRole("button", { name: "List", exact: true }).click();
});

test("a deleted course comes back with Undo", async () => {
  await nav("Courses").click();
  await page.getByRole("button", { name: "Course options", exact: true }).click();
  await page.getByRole("menuitem", { name: "Delete…" }).click();
  await page.getByRole("button", { name: "Move to Recently deleted" }).click();
  await toast("Moved BIO 101 to Recently deleted").waitFor();
  await page.getByRole("button", { name: "Add your first course" }).waitFor();
  assert.equal(await nav("BIO 101").count(), 0);
  await page.getByRole("button", { name: "Undo" }).click();
  await page.locator(".course-row", { hasText: "BIO 101" }).waitFor();
  await nav("BIO 101").waitFor();
  const [course] = await s.select("SELECT deleted_at FROM courses");
  assert.equal(course.deleted_at, null);
  assert.deepEqual(s.errors, []);
});

test("hundreds of assignments draw only the rows near the screen, and the Tab key and a tick keep their place", async () => {
  const many = (n, title, due) =>
    s.sql(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})
       INSERT INTO assignments (title, due_date) SELECT '${title} ' || i, '${due}' FROM n`,
    );
  await many(300, "Reading", "2026-03-02");
  await many(200, "Problem set", "2026-03-20");
  // Opened afresh, the page reads the rows written past it.
  await nav("Home").click();
  await nav("Assignments").click();
  const today = page.getByRole("list", { name: "Today" });
  const at = (n) => today.locator(`.assignment-row[aria-posinset="${n}"]`);
  await today.locator('.assignment-row[aria-setsize="300"]').first().waitFor();
  const headings = await page.locator(".group-title").evaluateAll((hs) => hs.map((h) => h.textContent));
  assert.deepEqual(headings, ["Today300", "Later200"]);
  const drawn = await today.locator(".assignment-row").count();
  assert.ok(drawn < 80, `${drawn} of 300 rows drawn under Today`);
  const later = await page.getByRole("list", { name: "Later" }).locator(".assignment-row").count();
  assert.ok(later > 0 && later < 30, `${later} of 200 rows drawn under Later`);

  // The Tab key walks on past the rows first drawn: toggle, title, "More", then the next row.
  const focusedRow = () => page.evaluate(() => document.activeElement?.closest(".assignment-row")?.getAttribute("aria-posinset"));
  await at(1).getByRole("checkbox").focus();
  for (let n = 1; n < drawn + 5; n++) {
    await at(n + 1).waitFor();
    for (let stop = 0; stop < 3; stop++) await page.keyboard.press("Tab");
    assert.equal(await focusedRow(), String(n + 1));
  }

  // Ticking a row done takes it out of the open list; the focus goes to the row now in its place.
  const k = drawn + 5;
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), `Mark “Reading ${k}” done`);
  await page.keyboard.press("Space");
  await toast(`Finished “Reading ${k}”`).waitFor();
  await eventually(
    () => page.evaluate(() => document.activeElement?.getAttribute("aria-label")).then((label) => label === `Mark “Reading ${k + 1}” done`),
    5_000,
    "the focus on the next row's toggle",
  );
  assert.deepEqual(s.errors, []);
});
