// Layout and keyboard reach in Chromium against the headless shell, in a window 800 px wide: the
// Planner's session cards keep their buttons inside themselves, titles break between words, the
// focus pill leaves the page's controls reachable, the keyboard's first stop skips the sidebar, and
// the focus stays in a list whose row it was on goes. Geometry is read from the page's boxes, never
// from pictures.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const TODAY = "2026-03-02";

let page;
let s;

useApp(
  {
    clock: `${TODAY}T09:00:00`,
    onboard: true,
    seed: ["INSERT INTO study_sessions (title, planned_date, planned_start, planned_minutes) VALUES ('Review membranes', '2026-03-03', '10:00', 45)"],
  },
  async (opened) => {
    ({ page, session: s } = opened);
    await page.setViewportSize({ width: 800, height: 800 });
  },
);

const inside = (inner, outer) =>
  inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;

test("at 800 px the Planner's session card holds its buttons, and Remove is the one a click there reaches", async () => {
  await navButton(page, "Study planner").click();
  const card = page.locator(".session-card", { hasText: "Review membranes" });
  await card.waitFor();
  const box = await card.boundingBox();
  for (const label of ["Start timer", "Mark done", "Skip", "Remove"]) {
    const button = await card.getByRole("button", { name: label, exact: true }).boundingBox();
    assert.ok(inside(button, box), `${label} ${JSON.stringify(button)} lies inside the card ${JSON.stringify(box)}`);
  }
  const remove = await card.getByRole("button", { name: "Remove", exact: true }).boundingBox();
  const hit = await page.evaluate(
    ({ x, y }) => document.elementFromPoint(x, y)?.closest("button")?.getAttribute("aria-label") ?? null,
    { x: remove.x + remove.width / 2, y: remove.y + remove.height / 2 },
  );
  assert.equal(hit, "Remove");
});

test("the first Tab reaches “Skip to content”, which hands the focus to the page", async () => {
  await page.reload();
  await page.getByRole("navigation", { name: "Main" }).first().waitFor();
  await page.locator("main h1").waitFor();
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Skip to content");
  const link = await page.getByRole("link", { name: "Skip to content" }).boundingBox();
  assert.ok(link.y >= 0 && link.x >= 0, "the focused link is on screen");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => document.activeElement?.id), "main-content");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.querySelector("main")?.contains(document.activeElement)), true);
});

async function textSize(size) {
  const appearance = JSON.stringify({ theme: "system", accent: "#1F7A89", motion: "system", textSize: size });
  await s.sql("INSERT INTO settings (key, value) VALUES ('appearance', ?1) ON CONFLICT(key) DO UPDATE SET value = excluded.value", [appearance]);
  await page.reload();
  await page.locator(`html[data-text="${size}"]`).waitFor({ state: "attached" });
}

/**
 * How the element's text is laid out in lines: the words drawn across more than one line box (a
 * word split into pieces), how many lines the text takes, the width its lines have, and the width of
 * its widest word set on one line.
 */
const lineBreaks = (locator) =>
  locator.evaluate((el) => {
    const range = document.createRange();
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const split = [];
    const lines = new Set();
    const words = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const word of node.data.matchAll(/\S+/g)) {
        range.setStart(node, word.index);
        range.setEnd(node, word.index + word[0].length);
        const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        for (const top of tops) lines.add(top);
        if (tops.size > 1) split.push(word[0]);
        words.push(word[0]);
      }
    }
    const probe = document.createElement("span");
    probe.style.whiteSpace = "nowrap";
    el.append(probe);
    const widestWord = Math.max(
      ...words.map((word) => {
        probe.textContent = word;
        return probe.getBoundingClientRect().width;
      }),
    );
    probe.remove();
    return { split, lines: lines.size, lineWidth: el.clientWidth, widestWord };
  });

// At 800 px with the larger text a day's column in the Planner holds lines of about 58 px and a
// month cell's pill (beside the day panel) about 72 px: "Electrophysiology" is wider than either,
// and is to be cut with an ellipsis rather than split into pieces that read as two words.
const TITLE_CASES = [
  {
    where: "the Planner",
    async open() {
      await navButton(page, "Study planner").click();
      return page.locator(".session-card .session-title", { hasText: "Electrophysiology essay outline" });
    },
    tooltip: (title) => title,
  },
  {
    where: "a month cell",
    async open() {
      await navButton(page, "Calendar").click();
      await page.getByRole("group", { name: "View" }).getByRole("button", { name: "Month" }).click();
      return page.locator(".month-cell .cal-pill .cal-title", { hasText: "Electrophysiology" });
    },
    tooltip: (title) => title.locator("xpath=.."),
  },
];

test("with the larger text, no title in the Planner or in a month cell is split inside a word", async (t) => {
  await s.sql(
    `INSERT INTO study_sessions (title, planned_date, planned_start, planned_minutes) VALUES
       ('Electrophysiology essay outline', '2026-03-04', '10:00', 30)`,
  );
  try {
    await textSize("large");
    for (const { where, open, tooltip } of TITLE_CASES) {
      await t.test(where, async () => {
        const title = await open();
        await title.waitFor();
        const layout = await lineBreaks(title);
        const seen = `${where}: ${JSON.stringify(layout)}`;
        // The case in point: the longest word cannot fit on a line of its own.
        assert.ok(layout.widestWord > layout.lineWidth, `a word wider than the line in ${seen}`);
        assert.deepEqual(layout.split, [], `no word drawn across two lines in ${seen}`);
        assert.ok(layout.lines >= 2, `the title goes on across lines between its words in ${seen}`);
        assert.equal(await tooltip(title).getAttribute("title"), "Electrophysiology essay outline", `the whole title is at hand in ${where}`);
      });
    }
  } finally {
    await textSize("default");
  }
});

/**
 * Brings the focus pill to where it rests. It rises in from 24 px below its place (past the window's
 * bottom edge, where nothing lies under it): the parts of that entrance the browser animates are
 * finished here (the page's fixed clock can hold them at their first frame), and the rest, stepped by
 * the animation library's own frame loop, is waited for. Answers the pill's box.
 */
async function restingFocusPill() {
  const pill = page.locator(".focus-pill");
  await pill.waitFor();
  await pill.evaluate((el) => Promise.all(el.getAnimations().map((animation) => (animation.finish(), animation.finished))));
  // At rest its box lies where its own bottom offset puts it, drawn in full. A box a fraction of a
  // pixel above that rounds to -0, which the strict comparison below tells from 0: it counts as 0.
  const style = () =>
    pill.evaluate((el) => ({
      offBy: Math.round(innerHeight - parseFloat(getComputedStyle(el).bottom) - el.getBoundingClientRect().bottom) || 0,
      opacity: getComputedStyle(el).opacity,
    }));
  const atRest = (s) => s.offBy === 0 && s.opacity === "1";
  await eventually(async () => atRest(await style()), 5_000, "the pill at rest").catch(() => {});
  assert.deepEqual(await style(), { offBy: 0, opacity: "1" }, "the pill at rest");
  return pill.boundingBox();
}

/** Whether a click at the middle of `control` reaches it, or what lies over it there. */
const reachedAtItsMiddle = (control) =>
  control.evaluate((el) => {
    const box = el.getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return el.contains(hit) ? "reached" : hit?.closest(".focus-pill") ? "under the focus pill" : `under ${hit?.outerHTML.slice(0, 60)}`;
  });

// At the end of the page the first controls the pill would lie over are those of the Flashcards
// page's last row, "Type my answer before flipping", whose switch sits 62 px above the window's
// bottom edge without the page's room for the pill; in a narrow window, where the tab bar takes the
// bottom edge, the tabs under the pill's place too.
const PILL_WINDOWS = [
  { width: 1024, height: 640, tabs: false },
  { width: 390, height: 844, tabs: true },
];

test("while a focus session runs, the Flashcards options scroll clear of the focus pill, and the tab bar is not under it", async (t) => {
  await s.sql("INSERT INTO focus_sessions (title, mode, status, focused_ms, started_at) VALUES ('Reading', 'open', 'paused', 600000, '2026-03-02T08:50:00Z')");
  try {
    await page.reload();
    await navButton(page, "Flashcards").click();
    const select = page.getByLabel("New cards per day");
    await select.waitFor();
    for (const { width, height, tabs } of PILL_WINDOWS) {
      await t.test(`${width} × ${height}`, async () => {
        await page.setViewportSize({ width, height });
        const pill = await restingFocusPill();
        await page.locator(".page-scroll").evaluate((el) => el.scrollTo(0, el.scrollHeight));
        const controls = [select, page.getByLabel("Target memory"), page.getByRole("switch", { name: "Type answers" })];
        if (tabs) controls.push(...(await page.locator(".tabbar .tab").all()));
        for (const control of controls) {
          const name = await control.evaluate((el) => el.id || el.getAttribute("aria-label") || el.textContent);
          assert.equal(await reachedAtItsMiddle(control), "reached", `${name} at ${JSON.stringify(await control.boundingBox())}, the pill at ${JSON.stringify(pill)}`);
        }
        // Nor does the pill lie over any other control at the end of the page.
        const covered = await page.evaluate(() => {
          const pill = document.querySelector(".focus-pill").getBoundingClientRect();
          return [...document.querySelectorAll("main button, main select, main input, main a[href], .tabbar button")]
            .map((el) => [el.getAttribute("aria-label") ?? el.id ?? el.textContent, el.getBoundingClientRect()])
            .filter(([, r]) => r.width > 0 && r.left < pill.right && r.right > pill.left && r.top < pill.bottom && r.bottom > pill.top)
            .map(([name]) => name);
        });
        assert.deepEqual(covered, []);
      });
    }
  } finally {
    await s.sql("UPDATE focus_sessions SET status = 'abandoned'");
    await page.setViewportSize({ width: 800, height: 800 });
    await page.reload();
  }
});

/** Opens a row's "More" menu and picks Delete, with the keyboard only. */
async function deleteByKeyboard(row) {
  await row.getByRole("button", { name: "More" }).focus();
  await page.keyboard.press("Enter");
  await page.getByRole("menu").waitFor();
  // The menu takes the focus once it is shown; the arrow key is for the menu, not for "More".
  await eventually(() => page.evaluate(() => document.activeElement?.closest('[role="menu"]') != null), 5_000, "the focus in the menu");
  await page.keyboard.press("ArrowUp");
  await eventually(() => page.evaluate(() => document.activeElement?.textContent === "Delete"), 5_000, "the focus on Delete");
  await page.keyboard.press("Enter");
  await row.waitFor({ state: "detached" });
}
const focusIn = (selector) => page.evaluate((sel) => document.activeElement?.closest(sel) !== null && document.activeElement !== document.body, selector);
const focusedRowTitle = () => page.evaluate(() => document.activeElement?.closest(".assignment-row")?.querySelector(".assignment-title")?.textContent ?? null);

test("on the Assignments page the focus stays in the list when its row is deleted, or ticked done, from the keyboard", async () => {
  await s.sql(
    `INSERT INTO assignments (title, due_date) VALUES ('Lab write-up', '2026-03-02'), ('Reading response', '2026-03-20'), ('Problem set', '2026-03-21')`,
  );
  await navButton(page, "Assignments").click();
  // The only row of its group goes: the group goes with it, and the next group's row takes the focus.
  await deleteByKeyboard(page.locator(".assignment-row", { hasText: "Lab write-up" }));
  await eventually(async () => (await focusedRowTitle()) === "Reading response", 5_000, "the focus on the next row");
  await deleteByKeyboard(page.locator(".assignment-row", { hasText: "Reading response" }));
  await eventually(async () => (await focusedRowTitle()) === "Problem set", 5_000, "the focus on the row now in its place");
  await page.keyboard.press("Space");
  await eventually(() => focusIn("main"), 5_000, "the focus in the page once the list is empty");
});

test("on a course page the focus stays in Up next when its row is deleted from the keyboard", async () => {
  await s.sql("INSERT INTO courses (code, name) VALUES ('CHEM 110', 'General chemistry')");
  await s.sql(
    `INSERT INTO assignments (course_id, title, due_date) SELECT id, 'Titration report', '2026-03-05' FROM courses WHERE code = 'CHEM 110'
     UNION ALL SELECT id, 'Quiz review', '2026-03-06' FROM courses WHERE code = 'CHEM 110'`,
  );
  await page.reload();
  await navButton(page, "CHEM 110").click();
  await deleteByKeyboard(page.locator(".assignment-row", { hasText: "Titration report" }));
  await eventually(async () => (await focusedRowTitle()) === "Quiz review", 5_000, "the focus on the next row");
});
