// The real window (GTK + WebKitGTK) under the test display, driven through WebDriver.
import assert from "node:assert/strict";
import { writeFileSync, statSync, existsSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { BYTES_ROUND_TRIP, IMAGE_LOADS, OUTSIDE_POLICY, PAGE_POLICY, PROBE } from "./support/page-probe.mjs";
import { BUILD_DIR, eventually, filesIn, NOT_IN_BUILD, pngSize, startStandIn, TINY_PNG } from "./support/program.mjs";
import { inPage, useWindow } from "./support/window-session.mjs";

const APP = "quillbee://localhost";
// The usual umask, under which folders a program makes without care are open to every user.
process.umask(0o022);
let data;
let session;
let driver;

useWindow({}, async (opened) => {
  ({ data, session, driver } = opened);
  await driver.executeScript(`(${PROBE})("ipc://localhost/", {})`);
});

test("the window opens the embedded app page with its policy", async () => {
  assert.equal(await driver.getCurrentUrl(), `${APP}/app.html`);
  assert.equal(await driver.getTitle(), "Quillbee");
  await eventually(() => driver.executeScript("return document.getElementById('root').childElementCount > 0"), 10_000, "the page to render");
  const policy = await inPage(driver, PAGE_POLICY, `${APP}/app.html`);
  assert.match(policy, /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/]+=*')+;/);
  assert.match(policy, /connect-src 'self' ipc: /);
  assert.match(policy, /frame-src quillbee-file:;/);
});

test("the page's text is in the desktop's font, named by an installed family or else sans-serif", async () => {
  const [named, body] = await inPage(
    driver,
    "() => [getComputedStyle(document.documentElement).getPropertyValue('--desktop-font').trim(), getComputedStyle(document.body).fontFamily]",
  );
  // The test display has no settings daemon: GTK's own default names "Sans", an alias and not a family.
  assert.equal(named, "sans-serif");
  assert.equal(body, "sans-serif, sans-serif");
});

test("a screenshot of the window goes to the build folder", async () => {
  // Taken before the other tests add their probes to the page.
  const shot = Buffer.from(await driver.takeScreenshot(), "base64");
  const file = join(BUILD_DIR, "window-screenshot.png");
  writeFileSync(file, shot);
  assert.deepEqual(pngSize(shot), { width: 1320, height: 840 });
  assert.ok(statSync(file).size > 1000);
});

test("the window carries the program's own icon and the class its desktop entry names", async () => {
  const { wmClass, icons } = await session.describe();
  // StartupWMClass=Quillbee in the desktop entry matches the class, the second name.
  assert.deepEqual(wmClass, ["quillbee", "Quillbee"]);
  // Compiled into the program, so a window started from the build folder has them too.
  const sides = icons.map(([width, height]) => (width === height ? width : `${width}x${height}`));
  assert.deepEqual(sides.sort((a, b) => a - b), [32, 64, 128, 256]);
});

test("app_info round-trips through the command channel", async () => {
  const info = await inPage(driver, "() => window.__probe.call('app_info')");
  assert.equal(info.status, 200);
  assert.equal(info.type, "application/json");
  const reply = JSON.parse(info.value);
  assert.equal(reply.version, "1.4.0");
  assert.equal(reply.dataDir, data.dir);
  assert.equal(reply.startupError, null);

  const missing = await inPage(driver, "() => window.__probe.call('app_infox')");
  assert.deepEqual([missing.status, JSON.parse(missing.value)], [404, "Command app_infox not found"]);
});

test("raw bytes go both ways through the channel, and the native event reaches a listener", async (t) => {
  await driver.executeScript(`
    const before = window.__quillbeeEmit;
    window.__quillbeeEmit = (name, json) => { window.__probe.events.push([name, JSON.parse(json)]); before?.(name, json); };`);
  const trip = await inPage(driver, BYTES_ROUND_TRIP);
  if (trip.skipped !== undefined) {
    assert.equal(JSON.parse(trip.skipped), NOT_IN_BUILD);
    return t.skip("the whole-database copy commands are not in this build yet");
  }
  assert.equal(trip.type, "application/octet-stream");
  assert.equal(trip.header, "SQLite format 3\0");
  assert.ok(trip.length > 4096);
  assert.equal(trip.againLength, trip.length);
  assert.deepEqual(trip.replaced, [200, "null"]);
  assert.deepEqual(trip.asJson, [400, "Expected the database file as raw bytes"]);
  assert.deepEqual(trip.empty, [400, "The synced copy was rejected: This file is not a Quillbee backup."]);

  const events = await eventually(
    () => driver.executeScript("return window.__probe.events.length ? window.__probe.events : null"),
    10_000,
    "the backup-status event",
  );
  assert.equal(events.length, 1);
  assert.equal(events[0][0], "backup-status");
  assert.match(events[0][1].lastSuccessFile, /pre-sync/);
});

test("the web view's storage, which holds the account's session, is the student's alone", async () => {
  await inPage(driver, "() => localStorage.setItem('quillbee.probe', 'stored')");
  for (const folder of [data.dir, join(data.dir, "WebData"), join(data.dir, "WebData", "Cache")])
    assert.equal((statSync(folder).mode & 0o777).toString(8), "700", folder);
});

test("loads from a host outside the policy are refused before they leave the page", async () => {
  const outside = await startStandIn();
  try {
    const outcome = await inPage(driver, OUTSIDE_POLICY, outside.origin);
    assert.deepEqual(
      { fetch: outcome.fetch, image: outcome.image, script: outcome.script },
      { fetch: "refused", image: "refused", script: "refused" },
    );
    assert.deepEqual(outcome.violations, ["connect-src", "img-src", "script-src"]);
    assert.deepEqual(outside.requests, []);
  } finally {
    await outside.close();
  }
});

test("a frame of another origin reaches no command", async () => {
  const backups = join(data.dir, "Backups");
  const before = filesIn(backups).length;
  await driver.executeScript(`
    const frame = document.createElement("iframe");
    frame.id = "foreign";
    frame.setAttribute("sandbox", "allow-scripts");
    frame.srcdoc = "<p>elsewhere</p>";
    document.body.append(frame);`);
  await eventually(() => driver.executeScript("return document.getElementById('foreign').contentDocument === null"), 5000, "the frame");
  await driver.switchTo().frame(driver.findElement({ id: "foreign" }));
  try {
    const fromFrame = await inPage(
      driver,
      `async () => {
        const origin = window.origin;
        try {
          const r = await fetch("ipc://localhost/backup_create", { method: "POST", headers: { "Content-Type": "application/json" }, body: '{"reason":"manual"}' });
          return { origin, answer: r.status };
        } catch (e) {
          return { origin, answer: "refused" };
        }
      }`,
    );
    assert.deepEqual(fromFrame, { origin: "null", answer: "refused" });
  } finally {
    await driver.switchTo().defaultContent();
  }
  // The same request from the app's own page does run: the refusal above is the origin's.
  const own = await inPage(driver, `() => window.__probe.call("backup_create", '{"reason":"manual"}')`);
  if (JSON.parse(own.value) !== NOT_IN_BUILD) {
    assert.equal(own.status, 200);
    assert.equal(filesIn(backups).length, before + 1);
  } else {
    assert.equal(filesIn(backups).length, before);
  }
});

test("a stored material previews; a file outside the Materials folder does not", async () => {
  writeFileSync(join(data.dir, "Materials", "cell diagram.png"), TINY_PNG);
  writeFileSync(join(data.dir, "outside.png"), TINY_PNG);
  const address = (path) => `quillbee-file://localhost${path.split("/").map(encodeURIComponent).join("/")}`;
  assert.equal(await inPage(driver, IMAGE_LOADS, address(join(data.dir, "Materials", "cell diagram.png"))), true);
  assert.equal(await inPage(driver, IMAGE_LOADS, address(join(data.dir, "outside.png"))), false);
  assert.equal(await inPage(driver, IMAGE_LOADS, address(join(data.dir, "Materials", "..", "outside.png"))), false);
});

// A previewed PDF's own script (app.alert) reaches the window as a script dialog, as the page's own
// calls do: none may show, so a file cannot put a message of its choosing in the program's window.
test("no script dialog opens in the window: alert, confirm and prompt are answered unseen", async () => {
  const answers = await inPage(driver, "() => [alert('Your session expired'), confirm('really?'), prompt('your password', 'x')]");
  assert.deepEqual(answers, [null, false, null]);
  await assert.rejects(driver.switchTo().alert(), (error) => error.name === "NoSuchAlertError");
});

test("the page may set the window theme, and nothing else of the window", async () => {
  const post = (message) =>
    inPage(driver, "(text) => window.webkit.messageHandlers.quillbee.postMessage(text)", JSON.stringify(message));
  const dark = () => driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches");
  const systemDark = await dark();
  assert.equal(await post({ op: "theme", theme: "dark" }), "null");
  await eventually(dark, 5000, "the dark theme");
  await post({ op: "theme", theme: "light" });
  await eventually(async () => !(await dark()), 5000, "the light theme");
  await post({ op: "theme", theme: null });
  await eventually(async () => (await dark()) === systemDark, 5000, "the system theme");

  for (const op of ["close", "resize", "setSize", "eval"]) {
    await assert.rejects(post({ op }), new RegExp(`does not offer “${op}”`));
  }
  await assert.rejects(post({ op: "dialog", kind: "open", filters: [{ extensions: ["*"] }] }), /not valid/);
});

test("the window cannot be made smaller than 600 × 520", async () => {
  const win = driver.manage().window();
  await win.setRect({ width: 300, height: 200 });
  const rect = await win.getRect();
  assert.deepEqual([rect.width, rect.height], [600, 520]);
  assert.deepEqual(await driver.executeScript("return [innerWidth, innerHeight]"), [600, 520]);
  await win.setRect({ width: 1000, height: 700 });
  assert.deepEqual(await driver.executeScript("return [innerWidth, innerHeight]"), [1000, 700]);
});

test("closing the window runs the exit hook and ends the program with status 0", async () => {
  const wal = join(data.dir, "quillbee.sqlite3-wal");
  const write = await inPage(
    driver,
    `() => window.__probe.call("db_execute", JSON.stringify({
      sql: "INSERT INTO settings(key, value) VALUES (?1, ?2)", params: ["draft.new-course", "{}"] }))`,
  );
  assert.equal(write.status, 200, write.value);
  assert.ok(existsSync(wal) && statSync(wal).size > 0, "the log holds the last write");
  await driver.close();
  assert.equal(await session.exitStatus(), 0);
  assert.equal(statSync(wal).size, 0);
});
