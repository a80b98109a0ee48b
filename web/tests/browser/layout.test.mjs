// Layout and keyboard reach in Chromium against the headless shell, in a window 800 px wide: the
// Planner's session cards keep their buttons inside themselves, and the keyboard's first stop skips
// the sidebar. Geometry is read from the page's boxes, never from pictures.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";

const TODAY = "2026-03-02";

let page;

useApp(
  {
    clock: `${TODAY}T09:00:00`,
    onboard: true,
    seed: ["INSERT INTO study_sessions (title, planned_date, planned_start, planned_minutes) VALUES ('Review membranes', '2026-03-03', '10:00', 45)"],
  },
  async (opened) => {
    ({ page } = opened);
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
