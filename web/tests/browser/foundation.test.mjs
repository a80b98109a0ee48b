// The interface's foundation in Chromium against the headless shell: the shell and its routes,
// settings kept in the data file, the recovery screen, and the appearance.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { launchChromium, openApp } from "./support/app-page.mjs";
import { BUILD_DIR, filesIn, freshDataDir, pngSize, WEB_DIR } from "./support/program.mjs";

// The sidebar's routes as the app defines them; the label is what the page's heading says.
const navSource = readFileSync(join(WEB_DIR, "src/app/nav.ts"), "utf8");
const NAV = [...navSource.matchAll(/\{ route: "(\w+)", label: "([^"]+)"/g)].map(([, route, label]) => ({ route, label }));

const SCREENSHOTS = join(BUILD_DIR, "screenshots");

let browser;
const folders = [];

function folder() {
  const data = freshDataDir();
  folders.push(data);
  return data.dir;
}

before(async () => {
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  for (const f of folders) f.remove();
});

const main = (page) => page.getByRole("navigation", { name: "Main" });
const navButton = (page, label) => main(page).getByRole("button", { name: new RegExp(`^${label}\\b`) });

test("the shell renders the sidebar and every route without a page error", async () => {
  assert.ok(NAV.length >= 10, "the routes were read from nav.ts");
  const s = await openApp(browser, folder());
  try {
    await s.onboard();
    for (const { label } of [...NAV, { label: "Settings" }]) {
      await navButton(s.page, label).click();
      await assert.doesNotReject(
        navButton(s.page, label).and(s.page.locator('[aria-current="page"]')).waitFor(),
        `${label} is the current route`,
      );
      const heading = s.page.locator("main h1").first();
      await heading.waitFor();
      assert.ok((await heading.innerText()).trim().length > 0, `${label} shows its page`);
    }
    assert.deepEqual(s.errors, []);
  } finally {
    assert.equal(await s.close(), 0);
  }
});

test("a setting saved through the page is in the data file and survives a reload", async () => {
  const dir = folder();
  const s = await openApp(browser, dir);
  try {
    for (let i = 0; i < 3; i++) await s.page.getByRole("button", { name: "Continue" }).click();
    await s.page.getByRole("button", { name: "Start with an empty app" }).click();
    await main(s.page).waitFor();
    const [row] = await s.select("SELECT value FROM settings WHERE key = 'onboarding'");
    assert.match(JSON.parse(row.value).completedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    await s.page.reload();
    await main(s.page).waitFor();
    assert.equal(await s.page.getByRole("button", { name: "Start with an empty app" }).count(), 0);
  } finally {
    assert.equal(await s.close(), 0);
  }
  // And from a new start of the program on the same folder.
  const again = await openApp(browser, dir);
  try {
    await main(again.page).waitFor();
    assert.deepEqual(again.errors, []);
  } finally {
    assert.equal(await again.close(), 0);
  }
});

test("a data file that fails its check opens the recovery screen, which restores a backup", async () => {
  const dir = folder();
  const first = await openApp(browser, dir);
  try {
    await first.onboard();
    await first.sql("INSERT INTO courses (code, name) VALUES ('BIO 101', 'Cell Biology')");
    await first.call("backup_create", { reason: "manual" });
  } finally {
    assert.equal(await first.close(), 0);
  }
  assert.equal(filesIn(join(dir, "Backups")).length, 1);
  writeFileSync(join(dir, "quillbee.sqlite3"), Buffer.alloc(64 * 1024, "not a database "));
  for (const side of ["-wal", "-shm"]) writeFileSync(join(dir, `quillbee.sqlite3${side}`), "");

  const s = await openApp(browser, dir);
  try {
    await s.page.getByRole("heading", { name: "Quillbee couldn’t open your data" }).waitFor();
    assert.ok(await s.page.getByText(`Data folder: ${dir}`).isVisible());
    const restore = s.page.getByRole("button", { name: "Restore", exact: true });
    assert.equal(await restore.count(), 1);
    assert.ok(await s.page.getByText("manual", { exact: true }).isVisible());
    await restore.click();
    await main(s.page).waitFor({ timeout: 15_000 });
    await navButton(s.page, "BIO 101").waitFor();
    const courses = await s.select("SELECT code FROM courses");
    assert.deepEqual(courses, [{ code: "BIO 101" }]);
    assert.deepEqual(s.errors, []);
  } finally {
    assert.equal(await s.close(), 0);
  }
});

test("the theme and accent change the page; Home is pictured in light and dark", async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  const s = await openApp(browser, folder());
  try {
    await s.onboard();
    const look = () =>
      s.page.evaluate(() => ({
        theme: document.documentElement.getAttribute("data-theme"),
        accent: getComputedStyle(document.documentElement).getPropertyValue("--accent").trim(),
        background: getComputedStyle(document.body).backgroundColor,
      }));
    const seen = {};
    for (const [theme, accent] of [
      ["light", "#1F7A89"],
      ["dark", "#C2410C"],
    ]) {
      const value = JSON.stringify({ theme, accent, motion: "reduce", textSize: "default" });
      await s.sql(
        "INSERT INTO settings (key, value) VALUES ('appearance', ?1) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        [value],
      );
      await s.page.reload();
      await main(s.page).waitFor();
      await s.page.locator("main h1", { hasText: /^Good (morning|afternoon|evening)/ }).waitFor();
      seen[theme] = await look();
      assert.equal(seen[theme].theme, theme);
      assert.equal(seen[theme].accent.toLowerCase(), accent.toLowerCase());
      const file = join(SCREENSHOTS, `home-${theme}.png`);
      writeFileSync(file, await s.page.screenshot());
      assert.deepEqual(pngSize(readFileSync(file)), { width: 1280, height: 820 });
    }
    assert.notEqual(seen.light.background, seen.dark.background);
    assert.deepEqual(s.errors, []);
  } finally {
    assert.equal(await s.close(), 0);
  }
});
