// axe-core over the main pages and dialogs in Chromium against the headless shell, in both
// appearances. The palette's own secondary colours fall short of AA contrast on purpose, so the
// contrast rule alone is left out; every other rule must pass.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";

const require = createRequire(import.meta.url);
// Evaluated rather than added as a script tag: the page's own policy allows no inline script.
const AXE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const TODAY = "2026-03-02";

let page;

useApp(
  {
    clock: `${TODAY}T09:00:00`,
    onboard: true,
    seed: [
      "INSERT INTO courses (code, name, color) VALUES ('BIOL 186', 'Cell biology', '#2f8a57')",
      "INSERT INTO assignments (course_id, title, due_date) VALUES (1, 'Lab report', '2026-03-04')",
      "INSERT INTO events (title, kind, start_at, end_at, all_day) VALUES ('Lecture', 'class', '2026-03-03T10:00', '2026-03-03T11:00', 0)",
      "INSERT INTO study_sessions (title, planned_date, planned_start, planned_minutes) VALUES ('Review membranes', '2026-03-03', '10:00', 45)",
    ],
  },
  (opened) => ({ page } = opened),
);

/** The violations axe finds in the document, apart from the palette's contrast, as short lines. */
async function violations() {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(AXE);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { rules: { "color-contrast": { enabled: false } }, resultTypes: ["violations"] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).slice(0, 3).join(", ")}`);
  });
  return found;
}

const PAGES = ["Home", "Focus", "Courses", "Assignments", "Calendar", "Grades", "Study planner", "Flashcards", "Materials", "Study assistant", "Insights", "Settings"];
const DIALOGS = [
  ["Calendar", "New event", "New event"],
  ["Courses", "New course", "New course"],
  ["Home", "Log study", "Log study time"],
];

for (const scheme of ["light", "dark"]) {
  test(`the main pages pass axe in the ${scheme} appearance`, async () => {
    await page.emulateMedia({ colorScheme: scheme });
    const found = {};
    for (const label of PAGES) {
      await navButton(page, label).click();
      await page.locator("main h1").first().waitFor();
      await page.locator("main [aria-busy='true']").first().waitFor({ state: "detached" }).catch(() => {});
      const list = await violations();
      if (list.length > 0) found[label] = list;
    }
    assert.deepEqual(found, {});
  });

  test(`the main dialogs pass axe in the ${scheme} appearance`, async () => {
    await page.emulateMedia({ colorScheme: scheme });
    const found = {};
    for (const [where, opener, title] of DIALOGS) {
      await navButton(page, where).click();
      await page.locator("main").getByRole("button", { name: opener, exact: true }).first().click();
      const dialog = page.getByRole("dialog", { name: title });
      await dialog.waitFor();
      const list = await violations();
      if (list.length > 0) found[title] = list;
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
    await page.keyboard.press("Control+n");
    await page.locator(".quick-add input").waitFor();
    const quickAdd = await violations();
    if (quickAdd.length > 0) found["quick add"] = quickAdd;
    await page.keyboard.press("Escape");
    assert.deepEqual(found, {});
  });
}

test("the hidden skip link paints nothing, the Focus placeholder is whole, and Insights' consistency squares stand in weekday rows", async () => {
  await page.emulateMedia({ colorScheme: "light" });
  await navButton(page, "Focus").click();
  const field = page.getByLabel("What are you studying?");
  const fit = await field.evaluate((input) => {
    const style = getComputedStyle(input);
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return { text: context.measureText(input.placeholder).width, room };
  });
  assert.ok(fit.text <= fit.room, JSON.stringify(fit));

  await navButton(page, "Insights").click();
  const squares = page.locator(".heat-squares span");
  await squares.first().waitFor();
  // Out of sight, neither the link nor its shadow reaches into the window.
  const skip = await page.locator(".skip-link").evaluate((el) => ({ bottom: el.getBoundingClientRect().bottom, shadow: getComputedStyle(el).boxShadow }));
  assert.ok(skip.bottom <= 0 && skip.shadow === "none", JSON.stringify(skip));
  // One row per weekday, the last day (today, a Monday) in the first row.
  const tops = await squares.evaluateAll((cells) => cells.map((c) => Math.round(c.getBoundingClientRect().top)));
  assert.equal(new Set(tops).size, 7);
  assert.equal(tops.at(-1), Math.min(...tops));
});
