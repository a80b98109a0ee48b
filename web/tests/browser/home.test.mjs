// The first start, Home, the study log, Insights and a deadline reminder in Chromium against the
// headless shell, with the page's clock fixed on Monday 2 March 2026 at 09:00. The tests run in order
// on one data folder: the first leads a new student from the first start to Home, the rest build on it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const TODAY = "2026-03-02";
const NOW = `${TODAY}T09:00:00`;

let data;
let s;
let page;

/**
 * The headless shell shows reminders through the page's Notification API: this stand-in, installed
 * before the page's code runs, grants permission and records every notice in the page.
 */
function recordNotifications() {
  const shown = [];
  class RecordedNotification {
    static permission = "granted";
    static requestPermission = async () => "granted";
    constructor(title, options = {}) {
      shown.push({ title, body: options.body ?? "" });
    }
  }
  Object.defineProperty(window, "Notification", { value: RecordedNotification, configurable: true, writable: true });
  Object.defineProperty(window, "__notices", { value: shown });
}

useApp({ clock: NOW }, async (opened) => {
  ({ session: s, page, data } = opened);
  await page.addInitScript(recordNotifications);
});

const nav = (label) => navButton(page, label);
const region = (label) => page.locator(`section[aria-label="${label}"]`);
const button = (name) => page.getByRole("button", { name, exact: true });

test("a new student goes from the first start through the four steps to Home", async () => {
  await page.getByRole("heading", { name: "Welcome to Quillbee" }).waitFor();
  await page.getByPlaceholder("Your first name (optional)").fill("Ada");
  await button("Continue").click();
  await page.getByRole("heading", { name: "Your work is safe here" }).waitFor();
  assert.ok(await page.getByText(data.dir, { exact: false }).isVisible());
  await page.getByText("Nothing leaves this computer unless you sign in to sync. Optional AI study tools only send the material you choose.").waitFor();
  await button("Every 12 hours").click();
  await button("Continue").click();
  await button("Dark").click();
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-theme")), "dark");
  await button("Automatic").click();
  await button("Continue").click();
  await page.getByRole("heading", { name: "Ready when you are, Ada" }).waitFor();
  await button("Start with an empty app").click();
  await page.locator("main h1", { hasText: "Good morning, Ada" }).waitFor();
  await page.getByText("Let’s set up your term").waitFor();
  const [backup] = await s.select("SELECT value FROM settings WHERE key = 'backup'");
  assert.equal(JSON.parse(backup.value).intervalHours, 12);
  const [profile] = await s.select("SELECT value FROM settings WHERE key = 'profile'");
  assert.equal(JSON.parse(profile.value).name, "Ada");
});

test("Home shows the day's plan, what is coming up and the charts", async () => {
  await s.sql("INSERT INTO courses (code, name, color) VALUES ('BIO', 'Biology', '#3E7C4F')");
  await s.sql(
    `INSERT INTO assignments (title, course_id, kind, due_date, due_time) VALUES
       ('Lab report', 1, 'lab', '${TODAY}', '17:00'), ('Essay draft', 1, 'project', '2026-03-05', NULL), ('Old quiz', 1, 'quiz', '2026-02-20', NULL)`,
  );
  await s.sql(
    `INSERT INTO study_sessions (title, course_id, planned_date, planned_start, planned_minutes, status) VALUES ('Review membranes', 1, '${TODAY}', '10:00', 45, 'planned')`,
  );
  await s.sql(
    `INSERT INTO events (title, course_id, kind, start_at, end_at, all_day) VALUES ('Lecture', 1, 'class', '${TODAY}T13:00', '${TODAY}T14:30', 0)`,
  );
  await page.reload();
  await region("Today").waitFor();
  assert.equal(await region("Today").locator(".companion-line").textContent(), "“Lab report” is due today.");
  assert.deepEqual(await region("Today").locator(".home-figure strong").allTextContents(), ["1", "1", "0 min"]);
  assert.deepEqual(await region("Today").locator(".timeline-bar").evaluateAll((bars) => bars.map((b) => b.textContent)), ["Review membranes", "Lecture"]);
  assert.equal(await region("Today").locator(".timeline-pin").getAttribute("title"), "Due: Lab report");
  assert.ok(await region("Today").locator(".timeline-now").isVisible());
  await region("Today’s plan").getByText("Review membranes").waitFor();
  assert.deepEqual(await region("Coming up").locator(".assignment-title").allTextContents(), ["Old quiz", "Lab report", "Essay draft"]);
  assert.equal(await region("This week").locator(".bar-slot").count(), 7);
  assert.equal(await region("This week").locator(".heat-squares span").count(), 14);
  await region("This week").getByText("Your study days will show here as you log time.").waitFor();
  assert.equal(await region("Courses").getByRole("img", { name: "No marks yet" }).count(), 1);
  await page.locator(".quote-card blockquote").waitFor();
  assert.deepEqual(s.errors, []);
});

test("logging study time shows in the week chart", async () => {
  assert.equal(await region("This week").getByRole("img", { name: "Mon: 0 min" }).count(), 1);
  await button("Log study").click();
  const dialog = page.getByRole("dialog", { name: "Log study time" });
  await dialog.getByLabel("What did you study?").fill("Cell membranes");
  await dialog.getByLabel("Course").selectOption({ label: "BIO" });
  await dialog.getByLabel("Minutes").fill("0");
  assert.equal(await dialog.getByRole("button", { name: "Save" }).isDisabled(), true);
  await dialog.getByLabel("Minutes").fill("45");
  await dialog.getByRole("button", { name: "Save" }).click();
  await page.getByText("Logged 45 min", { exact: true }).waitFor();
  await region("This week").getByRole("img", { name: "Mon: 45 min" }).waitFor();
  await region("This week").getByText("Studied on 1 of the last 7 days.").waitFor();
  assert.equal(await region("Today").locator(".home-figure strong").nth(2).textContent(), "45 min");
  await region("Recent activity").getByText("Studied Cell membranes for 45 min").waitFor();
});

test("the study log refuses a cleared date and one after today, and writes nothing", async () => {
  const [{ n: before }] = await s.select("SELECT COUNT(*) AS n FROM study_sessions");
  await button("Log study").click();
  const dialog = page.getByRole("dialog", { name: "Log study time" });
  await dialog.getByLabel("What did you study?").fill("Osmosis");
  for (const [date, message] of [
    ["", "Choose the day you studied."],
    ["2026-03-03", "The date can’t be later than today."],
  ]) {
    await dialog.getByLabel("Date").fill(date);
    await dialog.getByText(message, { exact: true }).waitFor();
    assert.equal(await dialog.getByRole("button", { name: "Save" }).isDisabled(), true);
    await dialog.getByLabel("What did you study?").press("Enter");
    assert.equal(await dialog.isVisible(), true);
  }
  assert.deepEqual(await s.select("SELECT COUNT(*) AS n FROM study_sessions"), [{ n: before }]);
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "detached" });
});

test("Insights reflects what was logged in both ranges", async () => {
  // One more week back: 30 minutes without a course on the Monday of last week.
  await s.sql("INSERT INTO study_sessions (title, planned_date, status, actual_minutes, completed_at) VALUES ('Reading', '2026-02-23', 'done', 30, '2026-02-23T10:00:00Z')");
  await nav("Insights").click();
  const weeks = region("Study time per week");
  await weeks.locator(".bar-slot").first().waitFor();
  assert.equal(await weeks.locator(".bar-slot").count(), 12);
  assert.equal(await weeks.locator(".insights-total").textContent(), "1 h 15 min");
  assert.deepEqual(await region("By course").locator(".row-head").allTextContents(), ["BIO45 min", "No course30 min"]);
  assert.equal(await region("Consistency").locator(".heat-squares span").count(), 84);
  await region("Consistency").getByText("You studied on 2 of the last 84 days.").waitFor();
  await region("Deadlines in this period").getByText("completion rate").waitFor();
  await region("Course progress").getByText("0% graded").waitFor();
  await page.getByRole("group", { name: "Range" }).getByRole("button", { name: "4 weeks" }).click();
  await eventually(async () => (await weeks.locator(".bar-slot").count()) === 4, 5000, "four weekly bars");
  assert.equal(await region("Consistency").locator(".heat-squares span").count(), 28);
  assert.equal(await weeks.getByRole("img", { name: /^Feb\s23: 30 min$/ }).count(), 1);
  assert.deepEqual(s.errors, []);
});

test("a deadline reminder is notified once, inside its hour", async () => {
  await s.sql("INSERT INTO settings (key, value) VALUES ('notifications', '{\"enabled\":true,\"defaultReminderMinutes\":null}') ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  // Due at 10:00 with a two-hour lead: reminded from 08:00. The other was due yesterday: marked only.
  await s.sql(
    `INSERT INTO assignments (title, course_id, kind, due_date, due_time, reminder_minutes) VALUES
       ('Problem set', 1, 'assignment', '${TODAY}', '10:00', 120), ('Yesterday’s lab', 1, 'lab', '2026-03-01', '09:00', 60)`,
  );
  await page.reload();
  await page.locator("main h1").waitFor();
  const notices = () => page.evaluate(() => window.__notices);
  await eventually(async () => (await notices()).length > 0, 10_000, "the reminder");
  const [notice] = await notices();
  assert.equal(notice.title, "Problem set");
  assert.match(notice.body, /^Due Monday 10:00\sAM$/);
  const marked = await eventually(async () => {
    const rows = await s.select("SELECT title FROM assignments WHERE reminded_at IS NOT NULL ORDER BY id");
    return rows.length === 2 ? rows : null;
  }, 5000, "both reminders marked");
  assert.deepEqual(marked.map((r) => r.title), ["Problem set", "Yesterday’s lab"]);
  await page.reload();
  await page.locator("main h1").waitFor();
  await page.waitForTimeout(500);
  assert.deepEqual(await notices(), []);
});

test("a block taken off today's plan comes back with Undo", async () => {
  const plan = region("Today’s plan");
  await plan.getByRole("button", { name: "Remove from plan" }).click();
  const removed = page.locator(".toast", { hasText: "Moved “Review membranes” to Recently deleted" });
  await removed.waitFor();
  await plan.getByText("Review membranes").waitFor({ state: "detached" });
  await removed.getByRole("button", { name: "Undo" }).click();
  await plan.getByText("Review membranes").waitFor();
  assert.deepEqual(await s.select("SELECT deleted_at FROM study_sessions WHERE title = 'Review membranes'"), [{ deleted_at: null }]);
});

test("a 5,000-character title is cut on the course card and in its toast", async () => {
  const long = "Lab report on membrane transport ".repeat(152).slice(0, 5000);
  await s.sql("UPDATE assignments SET title = ?1 WHERE title = 'Lab report'", [long]);
  await s.sql("UPDATE study_sessions SET title = ?1 WHERE title = 'Review membranes'", [long]);
  await page.reload();
  const next = region("Courses").locator(".home-course .faint");
  await next.waitFor();
  const line = await next.evaluate((el) => ({ height: el.getBoundingClientRect().height, card: el.closest("section").getBoundingClientRect().width, width: el.getBoundingClientRect().width }));
  assert.ok(line.height < 24, `one line: ${JSON.stringify(line)}`);
  assert.ok(line.width <= line.card, `inside its card: ${JSON.stringify(line)}`);
  await region("Today’s plan").getByRole("button", { name: "Remove from plan" }).click();
  const toast = page.locator(".toast", { hasText: "to Recently deleted" });
  await toast.waitFor();
  const box = await toast.boundingBox();
  assert.ok(box.height < 100, `a toast of a few lines: ${JSON.stringify(box)}`);
  assert.ok((await toast.textContent()).length < 200);
  await toast.getByRole("button", { name: "Undo" }).click();
  assert.deepEqual(s.errors, []);
});

test("Ctrl+Z while the toast shows runs its Undo", async () => {
  const plan = region("Today’s plan");
  await plan.getByRole("button", { name: "Remove from plan" }).click();
  const removed = page.locator(".toast", { hasText: "to Recently deleted" }).last();
  await removed.waitFor();
  await eventually(async () => (await s.select("SELECT COUNT(*) AS n FROM study_sessions WHERE deleted_at IS NOT NULL"))[0].n === 1, 5000, "the soft delete");
  assert.equal(await removed.getByRole("button", { name: "Undo" }).getAttribute("aria-keyshortcuts"), "Control+Z");
  // This toast itself, not whichever matches last: the earlier test's toast may still be leaving.
  const shownToast = await removed.elementHandle();
  await page.keyboard.press("Control+z");
  await page.waitForFunction((toast) => !toast.isConnected || toast.hasAttribute("inert"), shownToast);
  await eventually(async () => (await s.select("SELECT COUNT(*) AS n FROM study_sessions WHERE deleted_at IS NOT NULL"))[0].n === 0, 5000, "the restore");
  await plan.getByRole("button", { name: "Remove from plan" }).waitFor();
  assert.deepEqual(s.errors, []);
});
