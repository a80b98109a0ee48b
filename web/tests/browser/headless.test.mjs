// The interface in Debian's Chromium against `build/quillbee --headless`.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { launchChromium } from "./support/app-page.mjs";
import { BYTES_ROUND_TRIP, IMAGE_LOADS, OUTSIDE_POLICY, PROBE } from "./support/page-probe.mjs";
import {
  eventually,
  filesIn,
  freshDataDir,
  NOT_IN_BUILD,
  startHeadless,
  startStandIn,
  TINY_PNG,
} from "./support/program.mjs";

let data;
let app;
let browser;
let page;
let pageResponse;

before(async () => {
  data = freshDataDir();
  app = await startHeadless(data.dir);
  browser = await launchChromium();
  page = await (await browser.newContext()).newPage();
  pageResponse = await page.goto(app.url);
  await page.evaluate(`(${PROBE})("/ipc/", { "X-Quillbee-Token": ${JSON.stringify(app.token)} })`);
});

after(async () => {
  await browser?.close();
  if (app) assert.equal(await app.stop(), 0);
  data?.remove();
});

test("the headless shell serves the app page with its policy", async () => {
  assert.equal(pageResponse.status(), 200);
  assert.equal(await page.title(), "Quillbee");
  await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0);
  const policy = pageResponse.headers()["content-security-policy"];
  assert.match(policy, /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/]+=*')+;/);
  const preview = `http://127.0.0.1:${app.port}/preview/ http://localhost:${app.port}/preview/`;
  assert.ok(policy.includes(`frame-src ${preview};`), policy);
});

test("app_info round-trips through the command channel", async () => {
  const info = await page.evaluate(() => window.__probe.call("app_info"));
  assert.equal(info.status, 200);
  const reply = JSON.parse(info.value);
  assert.equal(reply.version, "1.4.0");
  assert.equal(reply.dataDir, data.dir);
  const missing = await page.evaluate(() => window.__probe.call("app_infox"));
  assert.deepEqual([missing.status, JSON.parse(missing.value)], [404, "Command app_infox not found"]);
});

test("raw bytes go both ways through the channel, and the native event reaches a listener", async (t) => {
  await page.evaluate(
    (token) =>
      new Promise((opened) => {
        const stream = new EventSource(`/events?token=${encodeURIComponent(token)}`);
        stream.addEventListener("backup-status", (e) => window.__probe.events.push(["backup-status", JSON.parse(e.data)]));
        stream.onopen = () => opened(true);
      }),
    app.token,
  );
  const trip = await page.evaluate(`(${BYTES_ROUND_TRIP})()`);
  if (trip.skipped !== undefined) {
    assert.equal(JSON.parse(trip.skipped), NOT_IN_BUILD);
    return t.skip("the whole-database copy commands are not in this build yet");
  }
  assert.equal(trip.type, "application/octet-stream");
  assert.equal(trip.header, "SQLite format 3\0");
  assert.equal(trip.againLength, trip.length);
  assert.deepEqual(trip.replaced, [200, "null"]);
  assert.deepEqual(trip.asJson, [400, "Expected the database file as raw bytes"]);
  assert.deepEqual(trip.empty, [400, "The synced copy was rejected: This file is not a Quillbee backup."]);

  const events = await eventually(
    () => page.evaluate(() => (window.__probe.events.length ? window.__probe.events : null)),
    10_000,
    "the backup-status event",
  );
  assert.equal(events.length, 1);
  assert.equal(events[0][0], "backup-status");
  assert.match(events[0][1].lastSuccessFile, /pre-sync/);
});

test("loads from a host outside the policy are refused before they leave the page", async () => {
  const outside = await startStandIn();
  try {
    const outcome = await page.evaluate(`(${OUTSIDE_POLICY})(${JSON.stringify(outside.origin)})`);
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

test("a page of another origin reaches no command, even holding the token", async () => {
  const elsewhere = await startStandIn({ "/elsewhere.html": "<!doctype html><title>Elsewhere</title>" });
  const backups = join(data.dir, "Backups");
  const before = filesIn(backups).length;
  const foreign = await page.context().newPage();
  try {
    await foreign.goto(`${elsewhere.origin}/elsewhere.html`);
    const outcome = await foreign.evaluate(
      async ({ target, token }) => {
        const attempt = async (init) => {
          try {
            const r = await fetch(`${target}/ipc/backup_create`, { method: "POST", body: '{"reason":"manual"}', ...init });
            return r.type === "opaque" ? "opaque" : r.status;
          } catch {
            return "refused";
          }
        };
        return {
          withToken: await attempt({ headers: { "Content-Type": "application/json", "X-Quillbee-Token": token } }),
          simple: await attempt({ mode: "no-cors", headers: { "Content-Type": "text/plain" } }),
        };
      },
      { target: app.origin, token: app.token },
    );
    assert.deepEqual(outcome, { withToken: "refused", simple: "opaque" });
  } finally {
    await foreign.close();
    await elsewhere.close();
  }
  // The same command from the app's own page runs: the refusals above are the origin's.
  const own = await page.evaluate(() => window.__probe.call("backup_create", '{"reason":"manual"}'));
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
  const address = (path, token = app.token) =>
    `/preview${path.split("/").map(encodeURIComponent).join("/")}?token=${encodeURIComponent(token)}`;
  const loads = (src) => page.evaluate(`(${IMAGE_LOADS})(${JSON.stringify(src)})`);
  assert.equal(await loads(address(join(data.dir, "Materials", "cell diagram.png"))), true);
  assert.equal(await loads(address(join(data.dir, "Materials", "cell diagram.png"), "wrong")), false);
  assert.equal(await loads(address(join(data.dir, "outside.png"))), false);
});

test("the printed address opens one tab only: its code is traded for the tab's session and then opens nothing", async () => {
  assert.equal(pageResponse.headers()["referrer-policy"], "no-referrer");
  const address = await app.freshUrl();
  const code = new URL(address).searchParams.get("access");
  const first = await (await browser.newContext()).newPage();
  const second = await (await browser.newContext()).newPage();
  try {
    await first.goto(address);
    const session = await first.waitForFunction(() => sessionStorage.getItem("quillbee.shell-session")).then((h) => h.jsonValue());
    assert.equal(new URL(first.url()).searchParams.has("access"), false, "the code is gone from the address");
    const ask = (p, path, headers = {}, method = "POST") =>
      p.evaluate(async ({ path, headers, method }) => (await fetch(path, { method, headers })).status, { path, headers, method });
    assert.equal(await ask(first, "/ipc/app_info", { "X-Quillbee-Token": session }), 200);
    // Spent: the code is no credential anywhere, nor traded again.
    assert.equal(await ask(first, "/ipc/app_info", { "X-Quillbee-Token": code }), 403);
    assert.equal(await ask(first, `/events?token=${code}`, {}, "GET"), 403);
    assert.equal(await ask(first, `/preview/nothing.png?token=${code}`, {}, "GET"), 403);
    assert.equal(await ask(first, "/session", { "X-Quillbee-Code": code }), 403);
    const refused = second.waitForResponse((r) => r.url().endsWith("/session"));
    await second.goto(address);
    assert.equal((await refused).status(), 403);
    // A reload of the tab keeps its session.
    await first.reload();
    await first.waitForFunction(() => document.getElementById("root")?.childElementCount > 0);
    assert.equal(await first.evaluate(() => sessionStorage.getItem("quillbee.shell-session")), session);
    assert.equal(await ask(first, "/ipc/app_info", { "X-Quillbee-Token": session }), 200);
  } finally {
    await first.context().close();
    await second.context().close();
  }
});
