// The Calendar and the Study planner in Chromium against the headless shell, with the page's clock
// fixed on Monday 2 March 2026 at 09:00. The tests run in order on one data folder: each builds on
// the last.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const TODAY = "2026-03-02T09:00:00";
const HOUR_PX = 44;
const GRID_START_HOUR = 7;

let s;
let page;

useApp({ clock: TODAY, onboard: true }, (opened) => ({ session: s, page } = opened));

const nav = (label) => navButton(page, label);
const viewButton = (name) => page.getByRole("group", { name: "View" }).getByRole("button", { name });
const toast = (text) => page.getByText(text, { exact: true });
const lectures = () => s.select("SELECT start_at, end_at FROM events ORDER BY start_at");
/** A month cell by its place in the grid, which starts on Monday 23 February. */
const monthCell = (index) => page.locator(".month-cell").nth(index);

test("a weekly series shows in the month and the week view", async () => {
  await nav("Calendar").click();
  await page.getByRole("button", { name: "New event" }).click();
  const dialog = page.getByRole("dialog", { name: "New event" });
  await dialog.getByLabel("Title").fill("Lecture");
  await dialog.getByLabel("Repeat weekly").check();
  // Monday, the event's own day, is ticked already
  assert.equal(await dialog.getByRole("button", { name: "Monday" }).getAttribute("aria-pressed"), "true");
  await dialog.getByRole("button", { name: "Wednesday" }).click();
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await toast("Added 25 events").waitFor();
  const rows = await lectures();
  assert.equal(rows.length, 25);
  assert.deepEqual(rows[0], { start_at: "2026-03-02T09:30", end_at: "2026-03-02T10:20" });
  assert.equal(rows.at(-1).start_at, "2026-05-25T09:30");
  // 2, 4, 9, 11, 16, 18, 23, 25 and 30 March and 1 April fall in the grid
  await eventually(async () => (await page.locator(".month-cell .cal-pill", { hasText: "Lecture" }).count()) === 10, 5000, "ten pills");
  await viewButton("Week").click();
  await eventually(async () => (await page.locator(".week-block", { hasText: "Lecture" }).count()) === 2, 5000, "two blocks");
  // The time area opens at 08:00, an hour before now.
  await eventually(async () => (await page.locator(".week-scroll").evaluate((e) => e.scrollTop)) === HOUR_PX, 5000, "the time area at 08:00");
});

test("dragging an event in the week view moves it to another day and time, keeping its length", async () => {
  const block = page.locator('.week-column[data-date="2026-03-02"] .week-block', { hasText: "Lecture" });
  const thursday = page.locator('.week-column[data-date="2026-03-05"]');
  // 14:15 plus a few pixels, inside its quarter hour
  await block.dragTo(thursday, { targetPosition: { x: 20, y: (14.25 - GRID_START_HOUR) * HOUR_PX + 5 } });
  await page.getByText(/^Moved “Lecture” to /).waitFor();
  await eventually(async () => (await lectures()).some((r) => r.start_at === "2026-03-05T14:15"), 5000, "the moved lecture");
  const moved = (await lectures()).find((r) => r.start_at.startsWith("2026-03-05"));
  assert.deepEqual(moved, { start_at: "2026-03-05T14:15", end_at: "2026-03-05T15:05" });
  assert.ok(!(await lectures()).some((r) => r.start_at.startsWith("2026-03-02")));
  await page.locator('.week-column[data-date="2026-03-05"] .week-block', { hasText: "Lecture" }).waitFor();
});

test("dragging an event in the month view changes its day and keeps its time", async () => {
  await viewButton("Month").click();
  // Wednesday 4 March is the tenth cell, Friday 6 March the twelfth
  await monthCell(9).locator(".cal-pill", { hasText: "Lecture" }).dragTo(monthCell(11));
  await eventually(async () => (await lectures()).some((r) => r.start_at === "2026-03-06T09:30"), 5000, "the lecture on Friday");
  const moved = (await lectures()).find((r) => r.start_at.startsWith("2026-03-06"));
  assert.deepEqual(moved, { start_at: "2026-03-06T09:30", end_at: "2026-03-06T10:20" });
  await monthCell(11).locator(".cal-pill", { hasText: "Lecture" }).waitFor();
});

test("an accepted plan shows its sessions on the calendar", async () => {
  await s.sql("INSERT INTO assignments (title, kind, due_date, estimated_minutes) VALUES ('Essay', 'project', '2026-03-04', 100)");
  await nav("Study planner").click();
  await page.getByRole("button", { name: "Suggest a plan" }).click();
  const dialog = page.getByRole("dialog", { name: "Suggested plan" });
  await dialog.getByText("2 sessions, 1 h 40 min in total. Untick anything you don’t want.").waitFor();
  await dialog.getByRole("button", { name: "Add 2 sessions" }).click();
  await toast("Added 2 study sessions").waitFor();
  assert.deepEqual(await s.select("SELECT planned_date, planned_start, planned_minutes, source FROM study_sessions ORDER BY id"), [
    { planned_date: "2026-03-02", planned_start: "18:00", planned_minutes: 50, source: "planner" },
    { planned_date: "2026-03-02", planned_start: "19:00", planned_minutes: 50, source: "planner" },
  ]);
  await nav("Calendar").click();
  // Monday 2 March, the eighth cell
  await eventually(async () => (await monthCell(7).locator(".cal-pill-session", { hasText: "Essay" }).count()) === 2, 5000, "two sessions today");
  await viewButton("Week").click();
  await eventually(
    async () => (await page.locator('.week-column[data-date="2026-03-02"] .week-block-session').count()) === 2,
    5000,
    "two study blocks",
  );
});

test("a planned card dragged to tomorrow moves there", async () => {
  await nav("Study planner").click();
  const card = page.locator('.plan-day[data-date="2026-03-02"] .session-card').first();
  await card.dragTo(page.locator('.plan-day[data-date="2026-03-03"]'));
  await toast("Moved “Essay” to Tomorrow").waitFor();
  await page.locator('.plan-day[data-date="2026-03-03"] .session-card').waitFor();
  assert.deepEqual(await s.select("SELECT planned_date FROM study_sessions ORDER BY planned_date"), [
    { planned_date: "2026-03-02" },
    { planned_date: "2026-03-03" },
  ]);
  assert.deepEqual(s.errors, []);
});

test("a planner card removed from the plan comes back with Undo", async () => {
  const card = page.locator('.plan-day[data-date="2026-03-03"] .session-card');
  await card.getByRole("button", { name: "Remove", exact: true }).click();
  const removed = page.locator(".toast", { hasText: "Moved “Essay” to Recently deleted" });
  await removed.waitFor();
  await card.waitFor({ state: "detached" });
  await eventually(async () => (await s.select("SELECT COUNT(*) AS n FROM study_sessions WHERE deleted_at IS NOT NULL"))[0].n === 1, 5000, "the soft delete");
  await removed.getByRole("button", { name: "Undo" }).click();
  await card.waitFor();
  assert.deepEqual(await s.select("SELECT COUNT(*) AS n FROM study_sessions WHERE deleted_at IS NOT NULL"), [{ n: 0 }]);
  assert.deepEqual(s.errors, []);
});

test("a month cell shows its open items first, with titles that can be read", async () => {
  // Monday 9 March (the fifteenth cell) has its lecture at 09:30; four study sessions were done
  // before it, and a problem set is still due at 17:00.
  await s.sql(
    `INSERT INTO study_sessions (title, planned_date, planned_start, planned_minutes, status, actual_minutes) VALUES
       ('Early review', '2026-03-09', '07:00', 25, 'done', 25), ('Flashcards', '2026-03-09', '07:30', 25, 'done', 25),
       ('Reading', '2026-03-09', '08:00', 25, 'done', 25), ('Warm-up', '2026-03-09', '08:30', 25, 'done', 25)`,
  );
  await s.sql("INSERT INTO assignments (title, kind, due_date, due_time) VALUES ('Problem set 3', 'assignment', '2026-03-09', '17:00')");
  await nav("Calendar").click();
  await viewButton("Month").click();
  const cell = monthCell(14);
  await cell.locator(".cal-pill", { hasText: "Problem set 3" }).waitFor();
  assert.deepEqual(await cell.locator(".cal-pill .cal-title").allTextContents(), ["Lecture", "Problem set 3", "Early review"]);
  assert.equal(await cell.locator(".cal-more").textContent(), "3 more");
  // Nothing of an open pill's title is hidden: it wraps under its time instead of being cut.
  for (const title of ["Lecture", "Problem set 3"]) {
    const box = await cell.locator(".cal-pill", { hasText: title }).locator(".cal-title").evaluate((el) => ({
      hiddenX: el.scrollWidth - el.clientWidth,
      hiddenY: el.scrollHeight - el.clientHeight,
    }));
    assert.ok(box.hiddenX <= 0 && box.hiddenY <= 1, `${title}: ${JSON.stringify(box)}`);
  }
  assert.deepEqual(s.errors, []);
});

test("a busy day's panel draws only the rows near the screen, and the Tab key still reaches every row", async () => {
  await s.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
     INSERT INTO events (title, kind, start_at, end_at) SELECT 'Drop-in ' || i, 'event', '2026-03-03T10:00', '2026-03-03T11:00' FROM n`,
  );
  // Opened afresh, the page reads the rows written past it.
  await nav("Home").click();
  await nav("Calendar").click();
  // Tuesday 3 March, chosen from the keyboard through its number: a click would land on a pill.
  await monthCell(8).getByRole("button", { name: "Tuesday, March 3" }).focus();
  await page.keyboard.press("Enter");
  const panel = page.getByRole("complementary", { name: "Selected day" });
  const rows = panel.locator("li");
  await rows.filter({ hasText: "Drop-in" }).first().waitFor();
  // The plan of the tests before may have put study on the day too.
  const total = Number(await rows.first().getAttribute("aria-setsize"));
  assert.ok(total >= 120, `${total} rows in the day`);
  const drawn = await rows.count();
  assert.ok(drawn < 60, `${drawn} of ${total} rows drawn`);
  const at = (n) => panel.locator(`li[aria-posinset="${n}"]`);
  await at(1).getByRole("button").focus();
  for (let n = 1; n < drawn + 5; n++) {
    await at(n + 1).waitFor();
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.closest("li")?.getAttribute("aria-posinset")), String(n + 1));
  }
  assert.deepEqual(s.errors, []);
});

test("a timed assignment dropped on its own day's all-day row in the week view loses its time there", async () => {
  await s.sql("INSERT INTO assignments (title, due_date, due_time, reminded_at) VALUES ('Report', '2026-03-03', '17:00', '2026-03-03T15:00:00Z')");
  await nav("Calendar").click();
  await viewButton("Week").click();
  await page.getByRole("button", { name: "Today" }).click();
  const block = page.locator('.week-column[data-date="2026-03-03"] .week-block', { hasText: "Report" });
  await block.dragTo(page.locator(".week-all-day-cell").nth(1));
  await page.getByText("Moved “Report” to Mar 3", { exact: true }).waitFor();
  const [row] = await s.select("SELECT due_date, due_time, reminded_at FROM assignments WHERE title = 'Report'");
  // Now due at the day's end: a new due moment, so its reminder is due again.
  assert.deepEqual(row, { due_date: "2026-03-03", due_time: null, reminded_at: null });
  await page.locator(".week-all-day-cell").nth(1).locator(".cal-pill", { hasText: "Report" }).waitFor();
  assert.deepEqual(s.errors, []);
});
