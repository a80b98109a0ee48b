// A term's first steps in the real window (GTK + WebKitGTK) through WebDriver: a course with
// grading categories, a quick-added assignment, done and Undo, a mark with its grade and GPA, a
// drag in the month view, and a deleted course brought back. The window's clock is the real one,
// so dates are worked out from today.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, WEB_DIR } from "./support/program.mjs";
import { buttonX, DIALOG, has, labelledX, literal, localDate, navX, textX, WAIT_MS } from "./support/window-page.mjs";
import { useWindow } from "./support/window-session.mjs";

const require = createRequire(join(WEB_DIR, "package.json"));
const { Key } = require("selenium-webdriver");

const TITLE = "Lab report";

let driver;
let page;

const select = (...args) => page.select(...args);
const assignment = async () =>
  (await select("SELECT status, due_date, due_time, priority, points_earned, points_possible FROM assignments"))[0];
const shown = (...args) => page.shown(...args);
const gone = (...args) => page.gone(...args);
const click = (...args) => page.click(...args);
const fill = (...args) => page.fill(...args);
const field = (...args) => page.field(...args);
const last = (...args) => page.last(...args);
const heading = (...args) => page.heading(...args);
const settled = (...args) => page.settled(...args);

useWindow({ onboard: true }, (opened) => ({ driver, page } = opened));

const doneToggleX = labelledX(`Mark “${TITLE}” done`);

test("a course with grading categories is added in the window", async () => {
  await click(navX("Courses"));
  await click(buttonX("Add your first course"));
  await fill(field("Course code"), "BIO 101");
  await fill(field("Name"), "Cell Biology");
  await fill(field("Units"), "4");
  for (const [name, weight] of [
    ["Labs", "40"],
    ["Exams", "60"],
  ]) {
    await click(buttonX("Add category", DIALOG));
    await fill(last(labelledX("Category", DIALOG)), name);
    await fill(last(labelledX("Weight percent", DIALOG)), weight);
  }
  await shown(textX("Total 100%", DIALOG));
  await click(buttonX("Create course", DIALOG));
  await heading("BIO 101");
  assert.deepEqual(await select("SELECT name, weight FROM grade_categories ORDER BY weight"), [
    { name: "Labs", weight: 40 },
    { name: "Exams", weight: 60 },
  ]);
});

test("Ctrl+N quick-adds a line that shows on the Assignments page", async () => {
  await click(navX("Home"));
  await driver.actions().keyDown(Key.CONTROL).sendKeys("n").keyUp(Key.CONTROL).perform();
  await fill(async () => shown(labelledX("Describe the assignment")), `${TITLE} BIO 101 tomorrow 5pm !high`);
  await settled(async () => {
    await (await shown(labelledX("Describe the assignment"))).sendKeys(Key.ENTER);
    return true;
  }, "Return in the quick add");
  await gone(labelledX("Describe the assignment"), "the quick add to close");
  const [course] = await select("SELECT id FROM courses");
  assert.deepEqual(await select("SELECT course_id, status, due_date, due_time, priority FROM assignments"), [
    { course_id: course.id, status: "todo", due_date: localDate(1), due_time: "17:00", priority: 2 },
  ]);
  await click(navX("Assignments"));
  await shown(doneToggleX);
});

test("marking it done in the window offers Undo", async () => {
  await click(doneToggleX);
  await shown(textX(`Finished “${TITLE}”`));
  assert.equal((await assignment()).status, "done");
  await click(buttonX("Undo"));
  await shown(doneToggleX);
  assert.equal((await assignment()).status, "todo");
});

test("a mark recorded in the window shows in the grade and the term GPA", async () => {
  await click(`//button[${has("assignment-main")}]`);
  await click(`${DIALOG}//select[@id=//label[normalize-space(.)="Grade category"]/@for]/option[normalize-space(.)="Labs (40%)"]`);
  await fill(field("Mark earned"), "45");
  await fill(field("Out of"), "50");
  await click(buttonX("Done", DIALOG));
  await gone(DIALOG, "the editor to close");
  const row = await eventually(async () => {
    const a = await assignment();
    return a.points_possible === 50 && a;
  }, WAIT_MS, "the mark to be saved");
  assert.deepEqual([row.points_earned, row.status], [45, "done"]);

  await click(buttonX("Done", `//*[${has("toolbar")}]`));
  await shown(textX("90%", `//*[${has("assignment-row")}]`));
  await click(navX("Grades"));
  await shown(textX("Term GPA 9.00 of 9, from current grades in 1 course"));
});

test("dragging the assignment a day on in the month view moves its due date", async () => {
  await click(navX("Assignments"));
  await click(buttonX("Calendar"));
  await shown(`//*[${has("cal-pill")}]`);
  // A native drag needs pointer grabs that the test display (no window manager) cannot give, so
  // the engine's own drag events go to the pill and the next day, carrying one DataTransfer. The
  // page finds both itself, so no element is held across a re-render.
  const target = await driver.executeScript(
    `const pill = document.querySelector(".cal-pill");
     const cells = [...document.querySelectorAll(".month-cell")];
     const cell = cells[cells.findIndex((c) => c.contains(pill)) + 1];
     const data = new DataTransfer();
     const send = (el, type) => el.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
     send(pill, "dragstart");
     send(cell, "dragenter");
     send(cell, "dragover");
     send(cell, "drop");
     send(pill, "dragend");
     return cell.getAttribute("aria-label");`,
  );
  const expected = localDate(2);
  await eventually(async () => (await assignment()).due_date === expected, WAIT_MS, "the new due date");
  await shown(`//*[@aria-label=${literal(target)}]//*[${has("cal-pill")}]`, "the pill in its new day");
  await click(buttonX("List"));
});

test("a course deleted in the window comes back with Undo", async () => {
  await click(navX("Courses"));
  await click(buttonX("Course options"));
  await click('//*[@role="menuitem" and normalize-space(.)="Delete…"]');
  await click(buttonX("Move to Recently deleted"));
  await shown(textX("Moved BIO 101 to Recently deleted"));
  await click(buttonX("Undo"));
  await shown(`//*[${has("course-row")}]`);
  assert.deepEqual(await select("SELECT deleted_at FROM courses"), [{ deleted_at: null }]);
});
