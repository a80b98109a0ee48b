// What a new student hits in the first minutes, in Chromium against the headless shell: an edit
// typed a moment before the page goes, focus in quick add, and layouts that hostile values could
// break. The tests share one data folder and run in order.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const TODAY = "2026-03-02T09:00:00";

let s;
let page;

useApp({ clock: TODAY, onboard: true }, (opened) => ({ session: s, page } = opened));

/** A command of the shell called from here rather than from the page, which may be gone. */
async function command(name, body) {
  const r = await fetch(`${s.app.origin}/ipc/${name}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Quillbee-Token": s.app.token },
    body: JSON.stringify(body),
  });
  const text = await r.text();
  assert.equal(r.status, 200, text);
  return JSON.parse(text);
}
const select = (sql, params = []) => command("db_select", { sql, params });
const execute = (sql, params = []) => command("db_execute", { sql, params });

const nav = (label) => navButton(page, label);

async function insertAssignment(title) {
  await execute("INSERT INTO assignments (title, due_date) VALUES (?1, '2026-03-06')", [title]);
  const [row] = await select("SELECT id FROM assignments WHERE title = ?1", [title]);
  return row.id;
}

/** Opens the editor of an assignment from the Assignments page and types a new name at once. */
async function renameInEditor(from, to) {
  await nav("Home").click();
  await nav("Assignments").click();
  await page.locator(".assignment-main", { hasText: from }).first().click();
  const name = page.getByRole("dialog", { name: "Edit assignment" }).getByLabel("Name", { exact: true });
  await name.fill(to);
}

test("a rename typed just before a reload reaches the database", async () => {
  const id = await insertAssignment("Lab report");
  await page.reload();
  await renameInEditor("Lab report", "Lab report, final version");
  // Well inside the editor's 800 ms: only the flush as the page goes can save it.
  await page.reload();
  const [row] = await eventually(
    async () => {
      const rows = await select("SELECT title FROM assignments WHERE id = ?1", [id]);
      return rows[0]?.title === "Lab report, final version" && rows;
    },
    5_000,
    "the renamed title in the database",
  );
  assert.equal(row.title, "Lab report, final version");
});

test("a rename typed just before the page closes reaches the database", async () => {
  const id = await insertAssignment("Essay outline");
  await page.reload();
  await renameInEditor("Essay outline", "Essay outline, with sources");
  await page.close({ runBeforeUnload: true });
  await eventually(
    async () => (await select("SELECT title FROM assignments WHERE id = ?1", [id]))[0]?.title === "Essay outline, with sources",
    5_000,
    "the renamed title in the database",
  );
  page = await page.context().newPage();
  page.on("pageerror", (e) => s.errors.push(String(e)));
  await page.clock.setFixedTime(new Date(TODAY));
  await page.goto(await s.app.freshUrl());
  await nav("Home").waitFor();
});

test("the draft of a new assignment typed just before a reload comes back", async () => {
  await nav("Assignments").click();
  await page.getByRole("button", { name: "New assignment" }).first().click();
  await page.getByRole("dialog", { name: "New assignment" }).getByLabel("Name", { exact: true }).fill("Problem set 5");
  await page.reload();
  await eventually(
    async () => (await select("SELECT value FROM settings WHERE key = 'draft.new-assignment'"))[0]?.value.includes("Problem set 5"),
    5_000,
    "the draft in the database",
  );
  await nav("Assignments").click();
  await page.getByRole("button", { name: "New assignment" }).first().click();
  const dialog = page.getByRole("dialog", { name: "New assignment" });
  await dialog.getByText("Restored the draft you were working on.").waitFor();
  assert.equal(await dialog.getByLabel("Name", { exact: true }).inputValue(), "Problem set 5");
  await dialog.getByRole("button", { name: "Discard" }).click();
  await dialog.waitFor({ state: "detached" });
});

test("a mark typed in the grade calculator just before a reload reaches the database", async () => {
  await execute("INSERT INTO courses (code, name, credits, sort_order) VALUES ('CHEM 1', 'Chemistry', 3, 0)");
  const [{ id: chem }] = await select("SELECT id FROM courses WHERE code = 'CHEM 1'");
  await execute("INSERT INTO assignments (title, course_id, points_possible) VALUES ('Titration lab', ?1, 20)", [chem]);
  await page.reload();
  await nav("Grades").click();
  await page.getByRole("tab", { name: /CHEM 1/ }).click();
  await page.getByLabel("Mark for Titration lab").fill("17");
  // Neither left nor waited for: only the flush as the page goes can save it.
  await page.reload();
  await eventually(
    async () => (await select("SELECT points_earned FROM assignments WHERE title = 'Titration lab'"))[0]?.points_earned === 17,
    5_000,
    "the mark in the database",
  );
});

test("quick add keeps the focus while open and gives it back on Escape", async () => {
  const opener = nav("Courses");
  await opener.focus();
  await page.keyboard.press("Control+n");
  const dialog = page.getByRole("dialog", { name: "Quick add" });
  const line = dialog.getByRole("textbox", { name: "Describe the assignment" });
  await eventually(() => line.evaluate((el) => el === document.activeElement), 2_000, "the line to take the focus");
  const focusInside = () => dialog.evaluate((el) => el.contains(document.activeElement));
  for (const keys of ["Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
    await page.keyboard.press(keys);
    assert.ok(await focusInside(), `the focus left quick add after ${keys}`);
  }
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  assert.ok(await opener.evaluate((el) => el === document.activeElement), "the focus went back to the sidebar item");
});

test("under the system's title bar the page keeps no empty band at the top", async () => {
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains("system-titlebar")));
  await nav("Assignments").click();
  const title = page.locator("main h1").first();
  await title.waitFor();
  const top = (await title.boundingBox()).y;
  assert.ok(top < 30, `the page title starts ${top} px from the top`);
  const firstItem = (await nav("Home").boundingBox()).y;
  assert.ok(firstItem < 30, `the first sidebar item starts ${firstItem} px from the top`);
  // The strip over the sidebar still drags the window.
  assert.equal(await page.locator(".titlebar-drag[data-quillbee-drag-region]").count(), 1);
});

/** Boxes of the page that spill out of their own card, or the page wider than the window. */
function overflows() {
  const out = [];
  const page = document.querySelector(".page-scroll");
  if (page && page.scrollWidth > page.clientWidth + 1) out.push(`page ${page.scrollWidth} > ${page.clientWidth}`);
  for (const card of document.querySelectorAll(".figure, .grade-category, .assessment-row, .grade-tab")) {
    const box = card.getBoundingClientRect();
    if (card.scrollWidth > card.clientWidth + 1) out.push(`${card.className} scrolls ${card.scrollWidth} > ${card.clientWidth}`);
    for (const child of card.querySelectorAll("*")) {
      const r = child.getBoundingClientRect();
      if (r.width === 0 || getComputedStyle(child).visibility === "hidden") continue;
      if (r.right > box.right + 1 || r.left < box.left - 1) out.push(`${child.className || child.tagName} of ${card.className}`);
    }
  }
  return out;
}

test("close projected and target markers, a 5,000-character title and a mark of 1e9 leave the layout whole", async () => {
  // Points course: 17 of 20 so far, so the projection at the current pace is 85; the target is 86.
  await execute(
    "INSERT INTO courses (code, name, credits, target_grade, sort_order) VALUES ('MATH 1', 'Calculus', 3, 86, 1)",
  );
  const [{ id: math }] = await select("SELECT id FROM courses WHERE code = 'MATH 1'");
  await execute("INSERT INTO assignments (title, course_id, points_earned, points_possible, status) VALUES ('Quiz 1', ?1, 17, 20, 'done')", [math]);
  await execute("INSERT INTO assignments (title, course_id, points_possible) VALUES ('Final', ?1, 100)", [math]);
  const long = `Reading response ${"on the causes of the war ".repeat(200)}`.slice(0, 5000);
  await execute("INSERT INTO courses (code, name, credits, sort_order) VALUES ('HUGE 1', ?1, 3, 2)", [long]);
  const [{ id: huge }] = await select("SELECT id FROM courses WHERE code = 'HUGE 1'");
  await execute("INSERT INTO assignments (title, course_id, points_earned, points_possible, status) VALUES (?1, ?2, 1e9, 10, 'done')", [long, huge]);
  await page.reload();

  await nav("Grades").click();
  await page.getByRole("tab", { name: /MATH 1/ }).click();
  const labels = page.locator(".grade-bar .marker-label");
  await eventually(async () => (await labels.count()) === 2, 5_000, "both markers");
  const [projected, target] = await Promise.all(
    ["Projected", "Target"].map((t) => page.locator(".grade-bar .marker-label", { hasText: t }).boundingBox()),
  );
  const apart =
    projected.x + projected.width <= target.x ||
    target.x + target.width <= projected.x ||
    projected.y + projected.height <= target.y ||
    target.y + target.height <= projected.y;
  assert.ok(apart, `the labels overlap: ${JSON.stringify({ projected, target })}`);
  assert.deepEqual(await page.evaluate(overflows), []);

  await page.getByRole("tab", { name: /HUGE 1/ }).click();
  const title = page.locator(".assessment-row .link-title").first();
  await title.waitFor();
  const lineHeight = await title.evaluate((el) => parseFloat(getComputedStyle(el).lineHeight) || 20);
  const box = await title.boundingBox();
  assert.ok(box.height <= 2 * lineHeight, `the title takes ${box.height} px`);
  const current = page.locator(".figure", { hasText: "Current grade" }).locator(".figure-value");
  assert.match(await current.innerText(), /^10B%/);
  assert.deepEqual(await page.evaluate(overflows), []);

  await nav("Courses").click();
  await page.locator(".course-row", { hasText: "HUGE 1" }).waitFor();
  assert.deepEqual(await page.evaluate(overflows), []);

  // The course page's title keeps the code in sight and gives the name one line.
  await nav("HUGE 1").click();
  const heading = page.locator("main h1");
  await heading.locator(".code").waitFor();
  const [h1, code] = await Promise.all([heading.boundingBox(), heading.locator(".code").boundingBox()]);
  const h1Line = await heading.evaluate((el) => parseFloat(getComputedStyle(el).lineHeight));
  assert.ok(h1.height <= 2 * h1Line + 1, `the title takes ${h1.height} px`);
  assert.ok(code.width > 40, `the code is ${code.width} px wide`);
  assert.deepEqual(await page.evaluate(overflows), []);
  assert.deepEqual(s.errors, []);
});
