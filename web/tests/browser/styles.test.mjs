// The style sheets' page-wide pieces in Chromium against the headless shell: the segmented control's
// pill, the sticky page header's blur, the More sheet on a narrow window, and the companion's
// animations under the Appearance setting's motion choice. The tests run in order on one data folder.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";

let s;
let page;

useApp(
  { onboard: true, seed: ["INSERT INTO courses (code, name, color) VALUES ('BIOL 186', 'Cell Biology', '#3E7C4F')"] },
  (opened) => ({ session: s, page } = opened),
);

const nav = (label) => navButton(page, label);

test("the selected option of a segmented control sits on its pill", async () => {
  await nav("Calendar").click();
  const selected = page.getByRole("group", { name: "View" }).getByRole("button", { name: "Month" });
  const pill = selected.locator(".segmented-pill");
  await pill.waitFor();
  const [button, drawn] = await Promise.all([selected.boundingBox(), pill.boundingBox()]);
  assert.ok(drawn.width > 20, `the pill is ${drawn.width} px wide`);
  assert.ok(Math.abs(drawn.width - button.width) < 1 && Math.abs(drawn.height - button.height) < 1, JSON.stringify({ button, drawn }));
  // Its label stays above it.
  assert.equal(await selected.locator(".segmented-label").evaluate((e) => getComputedStyle(e).zIndex), "1");
});

test("the sticky page header blurs what scrolls under it, over a nearly opaque background", async () => {
  const header = page.locator("main .page-header").first();
  const { filter, background } = await header.evaluate((e) => ({ filter: getComputedStyle(e).backdropFilter, background: getComputedStyle(e).backgroundColor }));
  assert.match(filter, /blur\(18px\)/);
  // Where no blur is drawn (a window composited without a GPU) the title still reads over the text.
  const alpha = Number(/[\d.]+(?=\)$)/.exec(background)?.[0] ?? 1);
  assert.ok(alpha >= 0.9, `the header's background is ${background}`);
});

test("on a narrow window the More sheet shows its Courses heading and the courses", async () => {
  await page.setViewportSize({ width: 680, height: 820 });
  try {
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "More" }).click();
    const sheet = page.getByRole("dialog", { name: "Quillbee" });
    const heading = sheet.locator(".more-courses .nav-section");
    await heading.waitFor({ state: "visible" });
    assert.equal(await heading.textContent(), "Courses");
    await sheet.getByRole("button", { name: /BIOL 186/ }).waitFor();
    await page.keyboard.press("Escape");
    await sheet.waitFor({ state: "detached" });
  } finally {
    await page.setViewportSize({ width: 1280, height: 820 });
  }
});

async function motionSetting(motion) {
  const appearance = JSON.stringify({ theme: "system", accent: "#1F7A89", motion, textSize: "default" });
  await s.sql("INSERT INTO settings (key, value) VALUES ('appearance', ?1) ON CONFLICT(key) DO UPDATE SET value = excluded.value", [appearance]);
  await page.reload();
  await nav("Focus").click();
  await focusEye().waitFor();
}
// The Focus page's own companion, not Home's, which stands until the Focus page has replaced it.
const focusEye = () => page.locator(".focus-columns .companion-eye").first();
const blink = () => focusEye().evaluate((e) => getComputedStyle(e).animationName);

test("the Appearance setting's motion choice decides the companion's blink, whatever the system asks", async () => {
  try {
    await page.emulateMedia({ reducedMotion: "no-preference" });
    await motionSetting("reduce");
    assert.equal(await blink(), "none");
    // The style sheet stops it too, wherever the drawing would be marked to blink.
    await focusEye().evaluate((e) => e.classList.add("blink"));
    assert.equal(await blink(), "none");

    await page.emulateMedia({ reducedMotion: "reduce" });
    await motionSetting("full");
    assert.equal(await blink(), "companion-blink");
    await motionSetting("system");
    assert.equal(await blink(), "none");
  } finally {
    await page.emulateMedia({ reducedMotion: null });
  }
  assert.deepEqual(s.errors, []);
});
