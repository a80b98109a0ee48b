// The web edition and the website in Chromium, from a static build on a loopback host: the app
// keeps its data in IndexedDB and opens offline once its service worker is installed; the landing
// page's demo runs the real parser; the download page picks the visitor's card. The same build
// served by the backend's stand-in signs in, syncs between two browsers and keeps material files
// in the account.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { gunzipSync } from "node:zlib";
import { after, before, describe, test } from "node:test";
import {
  addCourseOn,
  finishOnboarding,
  launchChromium,
  launchPersistentChromium,
  navButton as mainNav,
  ONBOARDED_SQL,
  openPage,
  signInOnWeb,
} from "./support/app-page.mjs";
import { databaseAtVersion, nodeEngine } from "./support/older-file.mjs";
import { eventually, freshDataDir } from "./support/program.mjs";
import { startBackend } from "./support/standin.mjs";
import { buildWebEdition, serveStatic } from "./support/static-site.mjs";

let build;
let site;
let browser;
let backend;

before(async () => {
  build = buildWebEdition();
  site = await serveStatic(build.dir);
  backend = await startBackend({ webRoot: build.dir });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await site?.stop();
  await backend?.close();
  build?.remove();
});

const newPage = (options) => openPage(browser, options);

/** The keys of the page's browser store. */
const storedKeys = (page) =>
  page.evaluate(
    () =>
      new Promise((done, failed) => {
        const open = indexedDB.open("quillbee", 1);
        open.onerror = () => failed(open.error);
        open.onsuccess = () => {
          const keys = open.result.transaction("kv").objectStore("kv").getAllKeys();
          keys.onsuccess = () => {
            done(keys.result);
            open.result.close();
          };
        };
      }),
  );

test("the app keeps its data in the browser and opens offline after the first visit", async () => {
  const { context, page, errors } = await newPage();
  const nav = (label) => page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: new RegExp(`^${label}\\b`) });
  await page.goto(`${site.origin}/app`);
  await finishOnboarding(page);
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  assert.deepEqual(await storedKeys(page), ["db:local"]);
  // The database runs in its own worker, and the page never loads the engine itself.
  assert.ok(page.workers().some((w) => /databaseWorkerEntry/.test(w.url())), "the database worker runs");
  // The page's head starts it, and the page takes that one over instead of starting a second.
  const started = await page.evaluate(() => ({
    taken: window.quillbeeStartedDatabaseWorker === null,
    scripts: performance.getEntriesByType("resource").filter((r) => /databaseWorkerEntry/.test(r.name)).length,
  }));
  assert.deepEqual(started, { taken: true, scripts: 1 });
  assert.equal(await page.evaluate(() => performance.getEntriesByType("resource").some((r) => /sqlite3.*\.wasm/.test(r.name) && r.initiatorType !== "other")), false);

  const addCourse = (code, name) => addCourseOn(page, code, name);
  await addCourse("BIO 101", "Cell Biology");

  // The worker installs on the first visit and controls the page from the next load on.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await nav("BIO 101").waitFor();
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the worker controls the page");

  await site.stop();
  try {
    await page.reload();
    await nav("BIO 101").waitFor();
    // The page's head scripts come from the worker's cache too (the look of the last start, the database's start).
    const heads = await page.evaluate(() =>
      Promise.all(["/start-frame.js", "/start-database.js"].map((path) => fetch(path).then((r) => r.ok, () => false))),
    );
    assert.deepEqual(heads, [true, true]);
    await addCourse("CHEM 101", "General Chemistry");
    await page.reload();
    await nav("CHEM 101").waitFor();
    // Another app address answers offline too, and the old data is there.
    await page.goto(`${site.origin}/app/courses`);
    await nav("BIO 101").waitFor();
    await nav("CHEM 101").waitFor();
  } finally {
    await site.restart();
  }
  assert.deepEqual(await storedKeys(page), ["db:local"]);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a change made just before the tab closes is there when the app opens again", async () => {
  const { context, page, errors } = await newPage();
  await page.goto(`${site.origin}/app`);
  await finishOnboarding(page);
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  // A later start, once the offline worker is in place and the first start's saves are done.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(1000);
  await page.reload();
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  // The tab closes as soon as the new course shows, well inside the 250 ms a save may wait.
  await addCourseOn(page, "BIO 101", "Cell Biology");
  // Another tab of the site is open when this one closes, as in a browser with other tabs.
  const again = await context.newPage();
  await again.goto(`${site.origin}/get/`);
  await page.close({ runBeforeUnload: true });
  await again.goto(`${site.origin}/app`);
  await mainNav(again, "BIO 101").waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

/** A database file at schema version 3 with a finished first start and one course. */
function fileAtVersion3(sqlite3) {
  const db = databaseAtVersion(sqlite3, 3);
  db.exec(ONBOARDED_SQL);
  db.exec("INSERT INTO courses (code, name) VALUES ('HIST 110', 'Modern History')");
  const bytes = sqlite3.capi.sqlite3_js_db_export(db);
  db.close();
  return bytes;
}

/** The value under the key in the page's browser store, as the page's structured clone gives it to node (bytes as base64). */
const storedBase64 = (page, key) =>
  page.evaluate(
    (key) =>
      new Promise((done, failed) => {
        const open = indexedDB.open("quillbee", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("kv");
        open.onerror = () => failed(open.error);
        open.onsuccess = () => {
          const read = open.result.transaction("kv").objectStore("kv").get(key);
          read.onsuccess = () => {
            open.result.close();
            const value = read.result;
            done(value instanceof Uint8Array ? btoa(Array.from(value, (b) => String.fromCharCode(b)).join("")) : null);
          };
        };
      }),
    key,
  );

const putStored = (page, key, bytes) =>
  page.evaluate(
    ({ key, base64 }) =>
      new Promise((done, failed) => {
        const open = indexedDB.open("quillbee", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("kv");
        open.onerror = () => failed(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction("kv", "readwrite");
          tx.objectStore("kv").put(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)), key);
          tx.oncomplete = () => {
            open.result.close();
            done();
          };
          tx.onerror = () => failed(tx.error);
        };
      }),
    { key, base64: Buffer.from(bytes).toString("base64") },
  );

test("a file saved by an older version opens updated, its copy beside it, and saves after the copy", async () => {
  const sqlite3 = await nodeEngine();
  const old = fileAtVersion3(sqlite3);
  const { context, page, errors } = await newPage();
  await page.goto(`${site.origin}/get/`);
  await putStored(page, "db:local", old);
  await page.goto(`${site.origin}/app`);
  await mainNav(page, "HIST 110").waitFor();
  await addCourseOn(page, "GEO 120", "Landforms");
  const saved = await eventually(async () => {
    const base64 = await storedBase64(page, "db:local");
    if (!base64) return null;
    const db = new sqlite3.oo1.DB(":memory:", "c");
    const bytes = new Uint8Array(Buffer.from(base64, "base64"));
    const pointer = sqlite3.wasm.allocFromTypedArray(bytes);
    sqlite3.capi.sqlite3_deserialize(db, "main", pointer, bytes.length, bytes.length, sqlite3.capi.SQLITE_DESERIALIZE_FREEONCLOSE);
    const found = { version: db.selectValue("PRAGMA user_version"), courses: db.selectValues("SELECT code FROM courses ORDER BY id") };
    db.close();
    return found.courses.includes("GEO 120") ? found : null;
  }, 10_000, "the saved change");
  assert.deepEqual(saved, { version: 6, courses: ["HIST 110", "GEO 120"] });
  assert.deepEqual(Buffer.from(await storedBase64(page, "db:local:pre-update"), "base64"), Buffer.from(old));
  assert.deepEqual(errors, []);
  await context.close();
});

test("the install banner hides after Not now and returns with ?install", async () => {
  const { context, page } = await newPage();
  const offer = () =>
    page.evaluate(() => {
      const event = new Event("beforeinstallprompt", { cancelable: true });
      Object.assign(event, { prompt: async () => undefined, userChoice: Promise.resolve({ outcome: "dismissed" }) });
      window.dispatchEvent(event);
    });
  const banner = page.getByRole("dialog", { name: "Install Quillbee" });
  await page.goto(`${site.origin}/app`);
  await page.locator("#root > *").first().waitFor();
  // The banner stays away while onboarding shows (it would cover its one way on).
  await offer();
  const start = page.getByRole("button", { name: "Start with an empty app", exact: true });
  while (!(await start.isVisible())) await page.getByRole("button", { name: "Continue", exact: true }).click();
  assert.equal(await banner.count(), 0);
  await start.click();
  await page.locator("main h1").waitFor();
  await offer();
  await banner.waitFor();
  await banner.getByRole("button", { name: "Not now" }).click();
  await banner.waitFor({ state: "detached" });
  await page.reload();
  await page.locator("#root > *").first().waitFor();
  await offer();
  await page.waitForTimeout(100);
  assert.equal(await banner.count(), 0);
  await page.goto(`${site.origin}/app?install=1`);
  await page.locator("#root > *").first().waitFor();
  await offer();
  await banner.waitFor();
  await context.close();
});

test("the landing page's demo shows the chips for a line, and a session switches its calls to action", async () => {
  const { context, page, errors } = await newPage();
  const from = site.requests.length;
  await page.goto(`${site.origin}/`);
  // The website's page loads its own script, never the application's screens.
  assert.deepEqual(site.requests.slice(from).filter((p) => p.includes("/assets/screens-")), []);
  const input = page.locator("[data-demo-input]");
  await input.fill("Midterm CHEM 101 nov 4 2pm");
  const chips = page.locator("[data-demo-chips] .demo-chip");
  await eventually(async () => (await chips.count()) === 5, 5000, "five chips");
  const texts = (await chips.allTextContents()).map((t) => t.trim());
  assert.equal(texts[0], "Midterm");
  assert.equal(texts[1], "CHEM 101");
  assert.match(texts[2], /^[A-Z][a-z]+day, Nov 4$/);
  assert.equal(texts[3], "2:00 PM");
  assert.equal(texts[4], "Exam");
  assert.match(await page.locator("[data-demo-line]").textContent(), /^CHEM 101 · .+ · 2:00 PM · Exam$/);
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains("no-js")), false);

  const header = page.locator(".header-actions");
  assert.equal(await header.getByText("Open Quillbee").isVisible(), false);
  await page.evaluate(() => localStorage.setItem("quillbee-auth", "{}"));
  await page.reload();
  await header.getByText("Open Quillbee").waitFor();
  assert.equal(await header.getByText("Sign in").isVisible(), false);
  assert.equal(await header.getByText("Get started").isVisible(), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the download page offers the Linux build on Linux, and the iPhone & iPad card to an iPad", async () => {
  const linux = await newPage({ userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36" });
  await linux.page.goto(`${site.origin}/get/`);
  assert.deepEqual(await linux.page.locator(".card.mine").evaluateAll((cards) => cards.map((c) => c.id)), ["linux"]);
  assert.equal(await linux.page.locator("#linux a.button").getAttribute("href"), "/download/Quillbee-Linux.deb");
  await linux.context.close();

  const ipad = await newPage({ userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15" });
  await ipad.page.addInitScript(() => Object.defineProperty(Navigator.prototype, "maxTouchPoints", { get: () => 5 }));
  await ipad.page.goto(`${site.origin}/get/`);
  assert.deepEqual(await ipad.page.locator(".card.mine").evaluateAll((cards) => cards.map((c) => c.id)), ["ios"]);
  await ipad.context.close();
});

test("the host's files: not-found page, robots file and manifest", async () => {
  const missing = await fetch(`${site.origin}/no/such/page`);
  assert.equal(missing.status, 404);
  const body = await missing.text();
  assert.match(body, /<title>Page not found · Quillbee<\/title>/);
  assert.match(body, /This page wandered off\./);

  const robots = await (await fetch(`${site.origin}/robots.txt`)).text();
  assert.deepEqual(robots.trim().split("\n"), [
    "# The website is public; the app and sign-in pages are private to each account.",
    "User-agent: *",
    "Allow: /",
    "Disallow: /app",
    "Disallow: /login",
    "Disallow: /signup",
    "Disallow: /oauth/",
    "",
    "Sitemap: https://quillbee.example/sitemap.xml",
  ]);
  const manifest = await (await fetch(`${site.origin}/manifest.webmanifest`)).json();
  assert.equal(manifest.start_url, "/app");
  assert.equal(manifest.theme_color, "#1f7a89");
  assert.deepEqual(manifest.icons.map((i) => i.src), ["/icons/icon-192.png", "/icons/icon-512.png", "/icons/maskable-512.png"]);
  const sitemap = await (await fetch(`${site.origin}/sitemap.xml`)).text();
  assert.match(sitemap, /<loc>https:\/\/quillbee\.example\/get\/<\/loc>\s*<changefreq>monthly<\/changefreq>\s*<priority>0\.6<\/priority>/);
});

describe("signed in to the account (the stand-in serves the same build)", () => {
  const PASSWORD = "correct horse battery";
  let user;
  let laptop;

  async function signedIn(email = "web@student.test") {
    const opened = await openPage(browser, { backend, acceptDownloads: true });
    await signInOnWeb(opened.page, backend.origin, email, PASSWORD);
    return opened;
  }

  before(() => {
    user = backend.createUser("web@student.test", PASSWORD);
  });

  after(async () => {
    await laptop?.context.close();
  });

  test("a course added in one browser is there after a reload and in a second browser", async () => {
    laptop = await signedIn();
    const { page } = laptop;
    await finishOnboarding(page);
    await mainNav(page, "Courses").waitFor();
    // The page reaches its backend (here its own origin) and frames nothing but its own PDF previews
    // and the music panel's player.
    const policy = await page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
    assert.match(policy, /(^|; )frame-src blob: https:\/\/open\.spotify\.com https:\/\/sdk\.scdn\.co(;|$)/);
    assert.match(policy, /(^|; )connect-src 'self' /);
    const keys = await storedKeys(page);
    assert.ok(keys.includes(`db:${user.id}`), keys.join(", "));
    assert.ok(!keys.includes("db:local"), "nothing opens before the session");
    await addCourseOn(page, "BIO 101", "Cell Biology");
    // The engine uploads 4 seconds after the last change.
    await eventually(() => (backend.state.vaults.get(user.id)?.version ?? 0) >= 1, 20_000, "an uploaded version");

    await page.reload();
    await mainNav(page, "BIO 101").waitFor();
    assert.ok((await storedKeys(page)).includes(`sync:${user.id}`));

    const phone = await signedIn();
    await mainNav(phone.page, "BIO 101").waitFor();
    assert.deepEqual(phone.errors, []);
    await phone.context.close();
    assert.deepEqual(laptop.errors, []);
  });

  test("a material file is uploaded to the account, opened and deleted; .html and .svg are only downloaded", async () => {
    const { page, context } = laptop;
    const row = (title) => page.locator(".library-row", { hasText: title });
    const addFile = async (name, mimeType, text) => {
      const chooser = page.waitForEvent("filechooser");
      await page.locator(".page-header").getByRole("button", { name: "Add files" }).click();
      await (await chooser).setFiles({ name, mimeType, buffer: Buffer.from(text) });
      await page.locator(".toast", { hasText: "Added 1 file. They’re stored privately in your account." }).last().waitFor();
    };
    const stored = () => [...backend.state.objects.keys()].filter((p) => p.startsWith(`${user.id}/files/`));

    await mainNav(page, "Materials").click();
    await addFile("week 1.txt", "text/plain", "Week 1: the cell membrane.\n");
    assert.equal(stored().length, 1);
    assert.match(stored()[0], new RegExp(`^${user.id}/files/[0-9a-f-]{36}-week 1\\.txt$`));
    await row("week 1").click();
    await page.locator("pre.material-text", { hasText: "Week 1: the cell membrane." }).waitFor();
    const tab = context.waitForEvent("page");
    await page.locator(".material-viewer").getByRole("button", { name: "Open" }).click();
    const opened = await tab;
    assert.match(opened.url(), /^blob:/);
    await opened.close();
    await page.locator(".material-viewer").getByRole("button", { name: "Delete" }).click();
    await page.locator(".toast", { hasText: "Moved “week 1” to Recently deleted" }).waitFor();
    await row("week 1").waitFor({ state: "detached" });

    // A page or a drawing from the account must never run as part of the application.
    const hostile = "<script>window.opener && (window.opener.__ran = true); document.title = 'ran'</script>";
    for (const [name, type, body] of [
      ["trap.html", "text/html", `<html><body>${hostile}</body></html>`],
      ["trap.svg", "image/svg+xml", `<svg xmlns="http://www.w3.org/2000/svg">${hostile}</svg>`],
    ]) {
      await addFile(name, type, body);
      await row("trap").first().click();
      const pages = context.pages().length;
      const download = page.waitForEvent("download");
      await page.locator(".material-viewer").getByRole("button", { name: "Open" }).click();
      assert.equal((await download).suggestedFilename(), name);
      assert.equal(context.pages().length, pages, "no tab opens the file");
      await page.locator(".material-viewer").getByRole("button", { name: "Delete" }).click();
      await row("trap").waitFor({ state: "detached" });
    }
    assert.equal(await page.evaluate(() => window.__ran ?? false), false);
    assert.deepEqual(laptop.errors, []);
  });

  test("signing out leaves none of the user's data in the browser", async () => {
    const { page } = laptop;
    await page.evaluate(() => {
      const open = indexedDB.open("quillbee", 1);
      open.onsuccess = () => open.result.transaction("kv", "readwrite").objectStore("kv").put(new Uint8Array([1]), "db:someone-else");
    });
    await eventually(async () => (await storedKeys(page)).includes("db:someone-else"), 5000, "another user's key");
    assert.ok((await storedKeys(page)).some((k) => k.startsWith(`file:${user.id}:`)), "cached files before");
    await mainNav(page, "Settings").click();
    await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
    await page.getByRole("button", { name: "Sign out", exact: true }).click();
    await page.evaluate(() => (window.__signedInPage = true));
    await page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByRole("button", { name: "Sign out" }).click();
    // The page is replaced with the sign-in page once the browser store is cleared.
    const replaced = () => page.evaluate(() => window.__signedInPage === undefined).catch(() => false);
    await eventually(replaced, 10_000, "the page to be replaced");
    await page.getByRole("heading", { name: "Welcome back" }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/login");
    assert.deepEqual(await storedKeys(page), ["db:someone-else"]);
  });
});

describe("a browser profile on a shared computer, after signing out", () => {
  const PASSWORD = "correct horse battery";

  /** Every file of the profile's HTTP cache (Chromium keeps it under "Cache" in the profile). */
  const httpCacheFiles = (profile) => {
    const out = [];
    const walk = (dir) => {
      for (const entry of readdirSync(dir, { withFileTypes: true })) {
        const path = join(dir, entry.name);
        if (entry.isDirectory()) walk(path);
        else out.push(path);
      }
    };
    walk(join(profile, "Default", "Cache"));
    return out;
  };

  test("holds neither a downloaded version, nor the account's row, nor an account cache an older build left", async () => {
    const user = backend.createUser("shared@student.test", PASSWORD);
    // the account's data comes from another browser
    const other = await openPage(browser, { backend });
    await signInOnWeb(other.page, backend.origin, "shared@student.test", PASSWORD);
    await finishOnboarding(other.page);
    await addCourseOn(other.page, "SHARED 404", "Kept in the account");
    const holdsCourse = () => {
      const row = backend.state.vaults.get(user.id);
      const object = row && backend.state.objects.get(row.object_path);
      if (!object) return false;
      return (row.object_path.endsWith(".gz") ? gunzipSync(object.bytes) : object.bytes).includes("SHARED 404");
    };
    await eventually(holdsCourse, 30_000, "a version with the course");
    await other.context.close();
    const objectPath = backend.state.vaults.get(user.id).object_path;
    const stored = backend.state.objects.get(objectPath);
    // the storage is asked to have no cache keep the file
    assert.match(stored.cacheControl ?? "", /(^|[ ,])no-store($|[ ,])/);

    const profile = freshDataDir();
    let context;
    try {
      context = await launchPersistentChromium(profile.dir, { backend });
      const page = context.pages()[0] ?? (await context.newPage());
      await page.goto(`${backend.origin}/login`);
      // what an older build may have kept in Cache Storage: an answer of the account's
      const older = `${backend.origin}/rest/v1/vaults?user_id=eq.${user.id}`;
      await page.evaluate(async (url) => {
        const cache = await caches.open("quillbee-account");
        await cache.put(url, new Response("the account's row"));
      }, older);
      await signInOnWeb(page, backend.origin, "shared@student.test", PASSWORD);
      await mainNav(page, "SHARED 404").waitFor({ timeout: 20_000 });
      // the app shell is installed for offline use
      await page.evaluate(() => navigator.serviceWorker.ready);
      await eventually(async () => (await page.evaluate(() => caches.keys())).some((n) => n.startsWith("workbox-precache")), 10_000, "the app shell's cache");

      await mainNav(page, "Settings").click();
      await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
      await page.getByRole("button", { name: "Sign out", exact: true }).click();
      await page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByText("This device’s copy is removed").waitFor();
      await page.evaluate(() => (window.__signedInPage = true));
      await page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByRole("button", { name: "Sign out" }).click();
      // the page is replaced with the sign-in page once this device's copy is gone
      await eventually(() => page.evaluate(() => window.__signedInPage === undefined).catch(() => false), 10_000, "the sign-in page");
      await page.getByRole("heading", { name: "Welcome back" }).waitFor();
      const names = await page.evaluate(() => caches.keys());
      assert.ok(!names.includes("quillbee-account"), names.join(", "));
      assert.ok(names.some((n) => n.startsWith("workbox-precache")), "the app shell stays for offline use");
      // closing the browser writes out what its cache holds
      await context.close();

      const needles = [
        ["the version's address", Buffer.from(`/storage/v1/object/vaults/${objectPath}`)],
        ["the version's bytes", Buffer.from(stored.bytes.subarray(16, 80))],
        ["the account's row", Buffer.from("/rest/v1/vaults?")],
      ];
      const files = httpCacheFiles(profile.dir);
      assert.ok(files.length > 0, "the profile has an HTTP cache");
      for (const file of files) {
        const bytes = readFileSync(file);
        for (const [what, needle] of needles) assert.equal(bytes.includes(needle), false, `${what} in ${file}`);
      }
    } finally {
      await context?.close();
      profile.remove();
    }
  });
});
