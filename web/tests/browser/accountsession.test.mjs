// The desktop's account session against the headless shell, with a Secret Service of the test's own:
// after sign-in nothing of the session is in the page origin's storage (another program may serve
// that loopback port once the shell has stopped, and the browser would hand it the origin's
// storage); the keyring holds it under the data folder, a reload stays signed in, and signing out
// removes it. A sign-out the server does not hear of leaves the refresh token owed in the keyring
// too, never in the origin's storage, and the next start sends it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { after, before, test } from "node:test";
import { openApp, useBrowser } from "./support/app-page.mjs";
import { eventually, freshDataDir } from "./support/program.mjs";
import { startBus, startKeyring } from "./support/session-bus.mjs";

const PASSWORD = "correct horse battery";

let browser;
let backend;
let bus;
let keyring;
let busDir;

useBrowser({ standin: {} }, (opened) => ({ browser, backend } = opened));

before(async () => {
  busDir = freshDataDir();
  bus = await startBus(busDir.dir);
  keyring = await startKeyring(bus, busDir.dir);
});

after(() => {
  keyring?.kill("SIGTERM");
  bus?.daemon.kill("SIGTERM");
  busDir?.remove();
});

/** A keyring item of a data folder, read as the student's own tools would, parsed; null when none. */
function keyringItem(service, dataDir) {
  return new Promise((done) => {
    const tool = spawn("/usr/bin/secret-tool", ["lookup", "service", service, "account", dataDir], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ["ignore", "pipe", "ignore"],
    });
    let out = "";
    tool.stdout.on("data", (chunk) => (out += chunk));
    tool.once("exit", (code) => done(code === 0 && out ? JSON.parse(out) : null));
  });
}

const keyringSession = (dataDir) => keyringItem("Quillbee account session", dataDir);
const keyringOwed = (dataDir) => keyringItem("Quillbee account revocations owed", dataDir);

/** Everything the page's origin keeps: local and session storage, and every IndexedDB record. */
const originStorageText = (page) =>
  page.evaluate(async () => {
    const texts = [];
    for (const storage of [localStorage, sessionStorage]) {
      for (const key of Object.keys(storage)) texts.push(`${key}=${storage.getItem(key)}`);
    }
    const decoder = new TextDecoder();
    const asText = (value) => {
      if (value instanceof Uint8Array || value instanceof ArrayBuffer) return decoder.decode(value);
      if (value instanceof Blob) return value.text();
      return JSON.stringify(value);
    };
    for (const { name } of await indexedDB.databases()) {
      const db = await new Promise((done, failed) => {
        const open = indexedDB.open(name);
        open.onsuccess = () => done(open.result);
        open.onerror = () => failed(open.error);
      });
      for (const store of db.objectStoreNames) {
        const values = await new Promise((done, failed) => {
          const all = db.transaction(store).objectStore(store).getAll();
          all.onsuccess = () => done(all.result);
          all.onerror = () => failed(all.error);
        });
        for (const value of values) texts.push(`${name}/${store}: ${await asText(value)}`);
      }
      db.close();
    }
    return texts.join("\n");
  });

async function openAccount(page) {
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Settings\b/ }).click();
  await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
}

test("the session lives in the keyring under the data folder, never in the page's storage, and survives a reload", async () => {
  const data = freshDataDir();
  const computer = await openApp(browser, data.dir, { backend, onboard: true, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    const user = backend.createUser("keyring@student.test", PASSWORD);
    const { page } = computer;
    await openAccount(page);
    const form = page.locator("form.settings-signin");
    await form.getByLabel("Email").fill("keyring@student.test");
    await form.getByLabel("Password").fill(PASSWORD);
    await form.getByRole("button", { name: "Sign in", exact: true }).click();
    await page.getByText("Signed in", { exact: true }).waitFor();

    const session = await keyringSession(data.dir);
    assert.ok(session?.access_token && session?.refresh_token, "the keyring holds the session of this data folder");
    assert.equal(session.user?.id, user.id);
    const kept = await originStorageText(page);
    assert.ok(!kept.includes(session.access_token), "no access token in the origin's storage");
    assert.ok(!kept.includes(session.refresh_token), "no refresh token in the origin's storage");

    await page.reload();
    await openAccount(page);
    await page.getByText("Signed in", { exact: true }).waitFor();
    const afterReload = await originStorageText(page);
    const now = await keyringSession(data.dir);
    assert.ok(!afterReload.includes(now.refresh_token) && !afterReload.includes(now.access_token));

    await page.getByRole("button", { name: "Sign out", exact: true }).click();
    await page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByRole("button", { name: "Sign out" }).click();
    await form.waitFor();
    assert.equal(await keyringSession(data.dir), null, "signing out removes the keyring's item");
    await page.reload();
    await openAccount(page);
    await form.waitFor();
  } finally {
    assert.equal(await computer.close(), 0);
    data.remove();
  }
});

test("a sign-out the server can't hear of leaves the refresh token owed in the keyring, and the next start ends the session", async () => {
  const SERVER_NOT_TOLD =
    "You’re signed out on this device. Quillbee’s server couldn’t be reached, so your session there ends as soon as this device reaches it again.";
  const API = ["auth", "rest", "storage", "functions"].map((part) => `${backend.origin}/${part}/v1/**`);
  const data = freshDataDir();
  const computer = await openApp(browser, data.dir, { backend, onboard: true, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    const user = backend.createUser("offline-desk@student.test", PASSWORD);
    const { page } = computer;
    const context = page.context();
    await openAccount(page);
    const form = page.locator("form.settings-signin");
    await form.getByLabel("Email").fill("offline-desk@student.test");
    await form.getByLabel("Password").fill(PASSWORD);
    await form.getByRole("button", { name: "Sign in", exact: true }).click();
    await page.getByText("Signed in", { exact: true }).waitFor();
    await eventually(() => backend.state.vaults.get(user.id)?.version === 1, 20_000, "the first upload");
    const session = await keyringSession(data.dir);

    await Promise.all(API.map((path) => context.route(path, (route) => route.abort())));
    await page.getByRole("button", { name: "Sign out", exact: true }).click();
    await page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByRole("button", { name: "Sign out" }).click();
    await page.locator(".toast", { hasText: SERVER_NOT_TOLD }).waitFor({ timeout: 15_000 });
    await form.waitFor();
    assert.equal(await keyringSession(data.dir), null, "no session left in the keyring");
    assert.deepEqual(await keyringOwed(data.dir), [session.refresh_token], "the refresh token alone is owed");
    assert.equal(backend.auth.liveSessionsOf(user.id).length, 1);
    const kept = await originStorageText(page);
    assert.ok(!kept.includes(session.refresh_token) && !kept.includes(session.access_token), kept);

    await Promise.all(API.map((path) => context.unroute(path)));
    // the next start reaches the server: the session ends there, and nothing is owed any more
    await page.reload();
    await eventually(() => backend.auth.liveSessionsOf(user.id).length === 0, 15_000, "the session ended on the server");
    await eventually(async () => (await keyringOwed(data.dir)) === null, 10_000, "nothing owed");
    await openAccount(page);
    await form.waitFor();
  } finally {
    assert.equal(await computer.close(), 0);
    data.remove();
  }
});
