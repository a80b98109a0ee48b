// The web edition's sync against the backend's stand-in when things happen at awkward moments: a
// course added while a newer version from another device is still downloading must survive (as a
// copy saved on this device), and the sidebar says what the sync is doing; a download that arrives
// short is fetched again, and an upload whose reply is lost leaves no stray file in the account.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { addCourseOn as addCourse, finishOnboarding, launchChromium, navButton as mainNav, openPage, signInOnWeb } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";
import { startBackend } from "./support/standin.mjs";
import { buildWebEdition } from "./support/static-site.mjs";

const PASSWORD = "correct horse battery";

let build;
let backend;
let browser;
let user;

before(async () => {
  build = buildWebEdition();
  backend = await startBackend({ webRoot: build.dir });
  browser = await launchChromium();
  user = backend.createUser("sync@student.test", PASSWORD);
});

after(async () => {
  await browser?.close();
  await backend?.close();
  build?.remove();
});

async function signedIn(email = "sync@student.test") {
  const opened = await openPage(browser, { backend });
  await signInOnWeb(opened.page, backend.origin, email, PASSWORD);
  return opened;
}

const version = (owner = user) => backend.state.vaults.get(owner.id)?.version ?? 0;
const versionFiles = (owner) => [...backend.state.objects.keys()].filter((p) => p.startsWith(`${owner.id}/db/`));

/** The browser store's entries under a prefix, each value as text (a database file's text is plain in it). */
const storedTexts = (page, prefix) =>
  page.evaluate(
    (prefix) =>
      new Promise((done, failed) => {
        const open = indexedDB.open("quillbee", 1);
        open.onerror = () => failed(open.error);
        open.onsuccess = () => {
          const store = open.result.transaction("kv").objectStore("kv");
          const range = IDBKeyRange.bound(prefix, `${prefix}\uffff`);
          const keys = store.getAllKeys(range);
          const values = store.getAll(range);
          values.onsuccess = () => {
            done(keys.result.map((key, i) => ({ key, text: new TextDecoder("latin1").decode(values.result[i]) })));
            open.result.close();
          };
        };
      }),
    prefix,
  );

test("a course added while a newer version downloads is kept as a copy on this device", async () => {
  const laptop = await signedIn();
  await finishOnboarding(laptop.page);
  await addCourse(laptop.page, "BIO 101", "Cell Biology");
  await eventually(() => version() >= 1, 20_000, "the laptop's first version");
  // the sidebar follows the engine instead of calling the signed-in edition a preview
  const status = laptop.page.locator(".sidebar-foot .status-button");
  await eventually(async () => /^Synced/.test(await status.innerText()), 10_000, "the sidebar's sync line");
  assert.equal(await laptop.page.getByText("Preview — data isn’t saved").count(), 0);

  // Another device stores a newer version.
  const phone = await signedIn();
  await mainNav(phone.page, "BIO 101").waitFor();
  const before = version();
  await addCourse(phone.page, "CHEM 101", "General Chemistry");
  await eventually(() => version() > before, 20_000, "the phone's version");
  await phone.context.close();

  // The laptop fetches it; while the file is on its way the student adds a course.
  const download = backend.storage.holdNextDownload((path) => path.startsWith(`${user.id}/db/`));
  await laptop.page.evaluate(() => window.dispatchEvent(new Event("online")));
  await download.reached;
  await eventually(async () => (await status.innerText()) === "Syncing…", 5_000, "the sidebar to say it syncs");
  await addCourse(laptop.page, "MATH 101", "Calculus");
  download.release();

  await mainNav(laptop.page, "CHEM 101").waitFor();
  const copies = await eventually(async () => {
    const found = await storedTexts(laptop.page, `backup:${user.id}:conflict:`);
    return found.length > 0 && found;
  }, 10_000, "a conflict copy");
  assert.equal(copies.length, 1);
  assert.ok(copies[0].text.includes("MATH 101"), "the copy holds the course added during the download");
  assert.ok(copies[0].text.includes("BIO 101"));

  await mainNav(laptop.page, "Settings").click();
  await laptop.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
  await laptop.page.getByText("Unsynced changes from this device").waitFor();
  assert.deepEqual(laptop.errors, []);
  await laptop.context.close();
});

test("a version whose download arrives short is fetched again, not set aside for the session", async () => {
  const owner = backend.createUser("short@student.test", PASSWORD);
  const laptop = await signedIn("short@student.test");
  await finishOnboarding(laptop.page);
  await addCourse(laptop.page, "BIO 101", "Cell Biology");
  await eventually(() => version(owner) >= 1, 20_000, "the laptop's first version");
  const status = laptop.page.locator(".sidebar-foot .status-button");
  await eventually(async () => /^Synced/.test(await status.innerText()), 10_000, "the sidebar's sync line");

  const phone = await signedIn("short@student.test");
  await mainNav(phone.page, "BIO 101").waitFor();
  const before = version(owner);
  await addCourse(phone.page, "CHEM 101", "General Chemistry");
  await eventually(() => version(owner) > before, 20_000, "the phone's version");
  await phone.context.close();

  // The line drops a few bytes into the file, and says nothing about its length.
  backend.storage.cutNextDownload((path) => path.startsWith(`${owner.id}/db/`), 64);
  const downloads = () =>
    backend.state.requests.filter((r) => r.method === "GET" && r.path.includes(`/vaults/${owner.id}/db/`)).length;
  const fetched = downloads();
  await laptop.page.evaluate(() => window.dispatchEvent(new Event("online")));
  await eventually(async () => /^Sync problem/.test(await status.innerText()), 20_000, "the failed transfer in the sidebar");
  assert.equal(downloads(), fetched + 1);

  // the next try (here: the line is back) fetches the whole file
  await laptop.page.evaluate(() => window.dispatchEvent(new Event("online")));
  await mainNav(laptop.page, "CHEM 101").waitFor({ timeout: 20_000 });
  await eventually(async () => /^Synced/.test(await status.innerText()), 10_000, "the sidebar's sync line");
  assert.deepEqual(laptop.errors, []);
  await laptop.context.close();
});

test("an upload whose reply is lost leaves no file in the account that no version points to", async () => {
  const owner = backend.createUser("lost@student.test", PASSWORD);
  const laptop = await signedIn("lost@student.test");
  await finishOnboarding(laptop.page);
  await addCourse(laptop.page, "BIO 101", "Cell Biology");
  await eventually(() => version(owner) >= 1, 20_000, "the first version");
  const before = version(owner);

  const lost = backend.storage.loseNextUploadReply((path) => path.startsWith(`${owner.id}/db/`));
  await addCourse(laptop.page, "CHEM 101", "General Chemistry");
  await lost.stored;
  const status = laptop.page.locator(".sidebar-foot .status-button");
  await eventually(async () => /^Sync problem/.test(await status.innerText()), 20_000, "the failed upload in the sidebar");
  await laptop.page.evaluate(() => window.dispatchEvent(new Event("online")));
  await eventually(() => version(owner) === before + 1, 20_000, "the next version");
  await eventually(async () => /^Synced/.test(await status.innerText()), 10_000, "the sidebar's sync line");

  // one file per version, each the one its commit pointed at
  const files = versionFiles(owner);
  assert.equal(files.length, version(owner), files.join(", "));
  assert.ok(files.includes(backend.state.vaults.get(owner.id).object_path));

  await mainNav(laptop.page, "Settings").click();
  await laptop.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
  await laptop.page.getByText("Current version", { exact: true }).waitFor();
  assert.equal(await laptop.page.getByText(`Version ${before}`, { exact: true }).count(), 1);
  assert.deepEqual(laptop.errors, []);
  await laptop.context.close();
});
