// Focus sessions and the den in Chromium against the headless shell, on a fake page clock that the
// tests move themselves. The tests run in order on one data folder: each builds on the last.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const START = "2026-03-02T09:00:00";
const MINUTE = 60_000;

let s;
let page;

useApp({ runningClock: START, onboard: true }, (opened) => ({ session: s, page } = opened));

const nav = (label) => navButton(page, label);
const session = async () => (await s.select("SELECT title, status, focused_ms FROM focus_sessions ORDER BY id DESC LIMIT 1"))[0];
const companion = async () => JSON.parse((await s.select("SELECT value FROM settings WHERE key = 'companion'"))[0]?.value ?? "{}");

test("a session starts, pauses, resumes and finishes with the celebration and its bones", async () => {
  await nav("Focus").click();
  await page.getByLabel("What are you studying?").waitFor();
  // Stopped only once the page's code has loaded: React reveals a page that loaded late on a timer.
  await page.clock.pauseAt(new Date(Date.parse(START) + 10 * MINUTE));
  await page.getByLabel("What are you studying?").fill("Stoichiometry problems");
  await page.getByRole("button", { name: "Start focusing" }).click();
  await eventually(async () => (await session())?.status === "running", 10_000, "the session to run");

  await page.clock.runFor(12 * MINUTE);
  await page.getByRole("timer").filter({ hasText: "13:00" }).waitFor();
  await page.getByRole("button", { name: "Pause", exact: true }).click();
  await eventually(async () => (await session()).status === "paused", 10_000, "the pause to be written");
  assert.equal((await session()).focused_ms, 12 * MINUTE);

  // Paused time does not count.
  await page.clock.runFor(5 * MINUTE);
  await page.getByRole("button", { name: "Resume" }).click();
  await eventually(async () => (await session()).status === "running", 10_000, "the resume to be written");
  await page.clock.runFor(MINUTE);
  await page.getByRole("button", { name: "Finish session" }).click();

  const dialog = page.getByRole("dialog", { name: "Session complete" });
  await dialog.getByText("13 minutes of focus").waitFor();
  // 1 for the minutes, 2 for the day's first session, 5 for the first badge.
  await dialog.getByText("+8", { exact: true }).first().waitFor();
  await dialog.getByText("New badge: First steps").waitFor();
  const [{ bones }] = await s.select("SELECT SUM(amount) AS bones FROM rewards");
  assert.equal(bones, 8);
  const [study] = await s.select("SELECT title, actual_minutes, source FROM study_sessions");
  assert.deepEqual(study, { title: "Stoichiometry problems", actual_minutes: 13, source: "timer" });
  await dialog.getByRole("button", { name: "Nice" }).click();
  await page.getByText("8 bones saved up.", { exact: false }).waitFor();
});

test("hovering a shop card only previews, and the party hat bought with 20 bones is worn", async () => {
  await page.clock.resume();
  await s.sql("DELETE FROM rewards");
  await s.sql("INSERT INTO rewards (amount, reason) VALUES (20, 'Seeded')");
  await page.reload();
  await nav("Focus").click();
  await page.getByText("bones to spend").waitFor();

  const before = await companion();
  await page.getByRole("button", { name: "Eyewear", exact: true }).click();
  await page.locator('[data-item="glasses"]').hover();
  await page.getByText("Trying on: Reading glasses").waitFor();
  await page.mouse.move(2, 2);
  await page.getByText("Trying on: Reading glasses").waitFor({ state: "detached" });
  assert.deepEqual(await companion(), before);

  await page.getByRole("button", { name: "Hats", exact: true }).click();
  await page.locator('[data-item="partyhat"] button').click();
  const confirm = page.getByRole("dialog", { name: "Buy the party hat?" });
  await confirm.getByText("20 bones. Moxel will start wearing it straight away.").waitFor();
  await confirm.getByRole("button", { name: "Buy for 20" }).click();
  await page.getByText("Moxel loves the party hat!").waitFor();

  assert.deepEqual(await s.select("SELECT item_key FROM owned_items WHERE item_key NOT LIKE 'badge:%'"), [{ item_key: "partyhat" }]);
  assert.equal((await companion()).head, "partyhat");
  const [{ balance }] = await s.select("SELECT SUM(amount) AS balance FROM rewards");
  assert.equal(balance, 0);
  // Worn: the den's drawing carries the hat's blue cone and its card the worn ring.
  await page.locator('.den-figure path[fill="#5B8DEF"]').waitFor();
  await page.locator('[data-item="partyhat"].worn').getByRole("button", { name: "Take off" }).waitFor();
});

test("the side column opens with the compact streak card and the compact quote card, above the to-dos", async () => {
  await nav("Focus").click();
  const side = page.locator(".focus-side");
  const streak = side.locator('section[aria-label="Daily streak"].compact');
  await streak.waitFor();
  // The first session of this file was 13 minutes today: today counts.
  await streak.getByText("1-day", { exact: false }).waitFor();
  assert.equal(await streak.locator(".streak-week li").count(), 7);
  assert.equal(await streak.locator(".streak-line").count(), 0);
  const quote = side.locator(".quote-card.compact");
  assert.ok((await quote.locator("blockquote").textContent()).length > 0);
  await quote.getByText("New quote at", { exact: false }).waitFor();
  const order = await side.evaluate((el) =>
    [...el.children].slice(0, 3).map((c) => (c.matches(".streak-card") ? "streak" : c.matches(".quote-card") ? "quote" : c.textContent.includes("This session’s to-dos") ? "todos" : c.className)),
  );
  assert.deepEqual(order, ["streak", "quote", "todos"]);
  // Side by side with the setup form or timer, both cards fit in the column's width.
  const [column, card] = await Promise.all([side.boundingBox(), quote.boundingBox()]);
  assert.ok(card.width <= column.width + 0.5);
});

test("the set-up form keeps its title, course and mode when the first to-do is added", async () => {
  await s.sql("INSERT INTO courses (code, name, color) VALUES ('CHEM', 'Chemistry', '#5856C9')");
  await page.reload();
  await nav("Focus").click();
  const title = page.getByLabel("What are you studying?");
  await title.fill("Titration lab");
  const course = page.locator(".focus-setup").getByLabel("Course");
  await course.selectOption({ label: "CHEM" });
  await page.getByRole("group", { name: "Mode" }).getByRole("button", { name: "Open" }).click();
  // The page's own order: name it, then add a to-do, which creates the session.
  const todo = page.getByLabel("New to-do");
  await todo.fill("Balance the equations");
  await todo.press("Enter");
  await page.getByText("Balance the equations", { exact: true }).waitFor();
  await eventually(async () => (await session())?.status === "setup", 10_000, "the set-up session");
  assert.equal(await title.inputValue(), "Titration lab");
  assert.equal(await course.locator("option:checked").textContent(), "CHEM");
  await page.getByText("Counts up until you finish.").waitFor();

  await page.getByRole("button", { name: "Start focusing" }).click();
  await eventually(async () => (await session())?.status === "running", 10_000, "the session to run");
  const [row] = await s.select("SELECT f.title, c.code, f.mode FROM focus_sessions f LEFT JOIN courses c ON c.id = f.course_id ORDER BY f.id DESC LIMIT 1");
  assert.deepEqual(row, { title: "Titration lab", code: "CHEM", mode: "open" });
  await page.locator(".focus-timer").getByText("Titration lab").waitFor();

  await page.getByRole("button", { name: "Discard session without logging" }).click();
  await page.getByRole("dialog", { name: "Discard this session?" }).getByRole("button", { name: "Discard" }).click();
  await eventually(async () => (await session())?.status === "abandoned", 10_000, "the discard to be written");
});

test("Start on a planned block takes the to-dos of the session being set up along", async () => {
  const today = await page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  });
  await s.sql(`INSERT INTO study_sessions (title, planned_date, planned_minutes) VALUES ('Read chapter 4', '${today}', 30)`);
  await page.getByLabel("What are you studying?").waitFor();
  const todo = page.getByLabel("New to-do");
  await todo.fill("Skim the figures");
  await todo.press("Enter");
  await eventually(async () => (await s.select("SELECT COUNT(*) AS n FROM focus_tasks WHERE text = 'Skim the figures'"))[0].n === 1, 10_000, "the to-do");

  await nav("Home").click();
  const row = page.locator(".plan-row", { hasText: "Read chapter 4" });
  await row.getByRole("button", { name: "Start", exact: true }).click();
  await eventually(async () => (await session())?.title === "Read chapter 4" && (await session()).status === "running", 10_000, "the planned block to run");
  await page.getByText("Skim the figures", { exact: true }).waitFor();
  const tasks = await s.select(
    "SELECT t.text, f.title, f.status FROM focus_tasks t JOIN focus_sessions f ON f.id = t.focus_id WHERE t.text = 'Skim the figures'",
  );
  assert.deepEqual(tasks, [{ text: "Skim the figures", title: "Read chapter 4", status: "running" }]);
  assert.deepEqual(s.errors, []);
});

test("to-dos typed fast, one Enter after another, are each kept whole and in the order typed", async () => {
  await nav("Focus").click();
  await page.getByRole("button", { name: "Discard session without logging" }).click();
  await page.getByRole("dialog", { name: "Discard this session?" }).getByRole("button", { name: "Discard" }).click();
  await eventually(async () => (await session())?.status === "abandoned", 10_000, "the discard to be written");
  const todo = page.getByLabel("New to-do");
  await todo.click();
  // No session yet: the first Enter creates it while the next to-do is already being typed.
  for (const text of ["Read ch 1", "Read ch 2", "Fast A", "Fast B", "First"]) {
    await page.keyboard.type(text);
    await page.keyboard.press("Enter");
  }
  await page.keyboard.press("Enter"); // a second Enter on the now empty field
  assert.equal(await todo.inputValue(), "");
  const texts = async () => (await s.select("SELECT t.text FROM focus_tasks t JOIN focus_sessions f ON f.id = t.focus_id WHERE f.status = 'setup' ORDER BY t.id")).map((r) => r.text);
  await eventually(async () => (await texts()).length >= 5, 10_000, "the to-dos to be written");
  await page.getByText("First", { exact: true }).waitFor();
  assert.deepEqual(await texts(), ["Read ch 1", "Read ch 2", "Fast A", "Fast B", "First"]);
  assert.deepEqual(s.errors, []);
});
