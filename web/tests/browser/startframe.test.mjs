// The frame app.html paints before the application's script runs, in Chromium against the headless
// shell: that it is there without any script of the application, that it lies where the application
// then draws the same things, and that the application's first render replaces it with no frame
// drawn in between.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchChromium, openApp } from "./support/app-page.mjs";
import { freshDataDir } from "./support/program.mjs";

let browser;
let data;
let s;

before(async () => {
  browser = await launchChromium();
  data = freshDataDir();
  s = await openApp(browser, data.dir);
  // A start that showed the application leaves the record the next start paints its frame from.
  await s.onboard();
  await s.page.locator(".home-top").waitFor();
});

after(async () => {
  await s?.close();
  await browser?.close();
  data?.remove();
});

/** The sidebar's items and the header's buttons under `scope`, each with its box. */
function layoutOf(page, scope) {
  return page.evaluate((scope) => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return [Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)];
    };
    const root = document.querySelector(scope);
    return {
      nav: [...root.querySelectorAll(".sidebar-nav .nav-item")].map((e) => [e.textContent, box(e)]),
      header: box(root.querySelector(".page-header")),
      actions: [...root.querySelectorAll(".page-header .actions .btn")].map((e) => [e.textContent, box(e)]),
      firstBlock: box(root.querySelector(".page-body .skeleton")),
    };
  }, scope);
}

test("the page paints the application's frame without any of the application's scripts", async () => {
  // The application's own layout while Home still loads: its skeleton where its cards will be.
  const page = await s.page.context().newPage();
  try {
    await page.route(/\/ipc\//, async (route) => {
      // Home's reads wait, so the skeleton stays on screen to be measured.
      if (route.request().postData()?.includes("FROM assignments")) await new Promise((r) => setTimeout(r, 2000));
      await route.fallback();
    });
    await page.goto(await s.app.freshUrl());
    await page.locator("#root .page-body .skeleton").first().waitFor();
    const app = await layoutOf(page, "#root");

    const bare = await s.page.context().newPage();
    try {
      // No module of the application loads: what shows is the page and its style sheets alone.
      await bare.route(/\/assets\/.*\.js$/, (route) => route.abort());
      await bare.goto(await s.app.freshUrl());
      await bare.locator(".start-frame .sidebar").waitFor();
      assert.equal(await bare.evaluate(() => document.getElementById("root").childElementCount), 0);
      const frame = await layoutOf(bare, ".start-frame");
      assert.equal(frame.nav.length, app.nav.length);
      assert.deepEqual(frame, app);
    } finally {
      await bare.close();
    }
  } finally {
    await page.close();
  }
});

test("the application's first render replaces the frame, with no frame drawn between them", async () => {
  const page = await s.page.context().newPage();
  try {
    // Before every frame is drawn: whether the painted frame shows, and whether the application's
    // sidebar is in its root.
    await page.addInitScript(() => {
      const log = [];
      window.__frames = log;
      const look = () => {
        const frame = document.querySelector(".start-frame");
        const framed = frame !== null && getComputedStyle(frame).position === "fixed" && getComputedStyle(frame).display !== "none";
        const root = document.getElementById("root");
        log.push({ framed, rooted: root !== null && root.childElementCount > 0, sidebar: root?.querySelector(".sidebar") !== null && root !== null });
        if (!document.querySelector("#root .home-top")) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await page.goto(await s.app.freshUrl());
    await page.locator("#root .home-top").waitFor();
    const frames = await page.evaluate(() => window.__frames);
    const first = frames.findIndex((f) => f.framed || f.rooted);
    assert.ok(first >= 0 && frames[first].framed, "the painted frame is the first thing shown");
    const blank = frames.slice(first).filter((f) => !f.framed && !f.sidebar);
    assert.deepEqual(blank, [], "every frame after the first shows the painted frame or the application's shell");
    assert.equal(frames.filter((f) => f.framed && f.rooted).length, 0, "the two are never shown together");
    assert.equal(await page.locator(".start-frame").count(), 0, "the painted frame leaves the document");
  } finally {
    await page.close();
  }
});
