// The Calendar and the Study planner in the real window (GTK + WebKitGTK) through WebDriver: an
// event added in the editor, dragged in the week view to another day and time, and an accepted plan
// shown on the calendar. The window's clock is the real one, so dates are worked out from today.
import assert from "node:assert/strict";
import { test } from "node:test";
import { eventually } from "./support/program.mjs";
import { buttonX, DIALOG, has, localDate, navX, WAIT_MS } from "./support/window-page.mjs";
import { useWindow } from "./support/window-session.mjs";

let driver;
let page;

/** The Monday on or before today: the first column of the week view. */
function mondayOffset() {
  return -((new Date().getDay() + 6) % 7);
}

useWindow({ onboard: true }, (opened) => ({ driver, page } = opened));

const events = () => page.select("SELECT start_at, end_at FROM events");

test("an event added in the window moves in the week view to another day and time", async () => {
  await page.click(navX("Calendar"));
  await page.click(buttonX("New event"));
  await page.fill(page.field("Title"), "Seminar");
  await page.click(buttonX("Add", DIALOG));
  await page.gone(DIALOG, "the editor to close");
  const today = localDate(0);
  assert.deepEqual(await events(), [{ start_at: `${today}T09:30`, end_at: `${today}T10:20` }]);

  await page.click(buttonX("Week"));
  await page.shown(`//*[${has("week-block")}]`);
  // A native drag needs pointer grabs that the test display (no window manager) cannot give, so
  // the engine's own drag events go to the block and to the column, at the pointer height of 16:00.
  const target = localDate(mondayOffset() + (today === localDate(mondayOffset() + 3) ? 4 : 3));
  await driver.executeScript(
    `const block = document.querySelector(".week-block");
     const column = document.querySelector('.week-column[data-date="' + arguments[0] + '"]');
     const rect = column.getBoundingClientRect();
     const y = rect.top + (16 - 7) * 44 + 4;
     const data = new DataTransfer();
     const send = (el, type) => el.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data, clientX: rect.left + 10, clientY: y }));
     send(block, "dragstart");
     send(column, "dragenter");
     send(column, "dragover");
     send(column, "drop");
     send(block, "dragend");`,
    target,
  );
  await eventually(async () => (await events())[0].start_at === `${target}T16:00`, WAIT_MS, "the moved event");
  assert.deepEqual(await events(), [{ start_at: `${target}T16:00`, end_at: `${target}T16:50` }]);
});

test("an accepted plan shows on the calendar", async () => {
  const due = localDate(5);
  await page.call("db_execute", {
    sql: "INSERT INTO assignments (title, kind, due_date, estimated_minutes) VALUES ('Essay', 'project', ?1, 100)",
    params: [due],
  });
  await page.click(navX("Study planner"));
  await page.click(buttonX("Suggest a plan"));
  // A toast stands for about three seconds, and a click on a loaded machine can take longer than
  // that to return: the page notes every toast text it shows from before the click on.
  await driver.executeScript(
    `window.__toastsSeen = [];
     const note = () => { for (const t of document.querySelectorAll(".toast-text")) if (!window.__toastsSeen.includes(t.textContent)) window.__toastsSeen.push(t.textContent); };
     new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });`,
  );
  // How many blocks the plan has depends on the hour: late in the evening today's block is shorter
  // and the rest takes more days. The dialog's button says how many are added.
  const add = await page.shown(`${DIALOG}//button[starts-with(normalize-space(.), "Add ")]`);
  const count = /^Add (\d+) sessions?$/.exec((await add.getText()).trim())?.[1];
  assert.ok(count, "the dialog's Add button names how many sessions it adds");
  await page.click(`${DIALOG}//button[starts-with(normalize-space(.), "Add ")]`);
  const toast = `Added ${count} study sessions`;
  await eventually(async () => (await driver.executeScript("return window.__toastsSeen")).includes(toast), WAIT_MS, `the toast “${toast}”`);
  const planned = await page.select("SELECT planned_date, planned_minutes FROM study_sessions ORDER BY planned_date, planned_start");
  assert.equal(planned.reduce((n, r) => n + r.planned_minutes, 0), 100);
  assert.ok(planned.every((r) => r.planned_date >= localDate(0) && r.planned_date <= due));
  await page.click(navX("Calendar"));
  await page.shown(`//*[${has("cal-pill-session")}]`, "a session pill");
});
