// Two computers on one account against the backend's stand-in: what the student does on one while
// signed out still reaches the account when they sign in again (or is kept as a copy on that
// computer when the other one moved the account on), and what they delete from one computer stays
// deleted: the other one signs out instead of putting it all back.
import assert from "node:assert/strict";
import { gunzipSync } from "node:zlib";
import { after, before, describe, test } from "node:test";
import { addCourseOn, openAccountSettings, openApp, signInOnDesktop, toastOf, useBrowser } from "./support/app-page.mjs";
import { eventually, freshDataDir } from "./support/program.mjs";

const PASSWORD = "correct horse battery";
const DELETED_ELSEWHERE =
  "Your cloud data was deleted from another device, so this one signed out and stopped syncing; its data stays here, and signing in again uploads it.";

let browser;
let backend;

useBrowser({ standin: {} }, (opened) => ({ browser, backend } = opened));

const openAccount = (s) => openAccountSettings(s.page);

async function signIn(s, email) {
  await signInOnDesktop(s.page, email, PASSWORD);
  await s.page.getByText("Signed in", { exact: true }).waitFor({ timeout: 30_000 });
}

async function signOut(s) {
  await openAccount(s);
  await s.page.getByRole("button", { name: "Sign out", exact: true }).click();
  await s.page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByRole("button", { name: "Sign out" }).click();
  await s.page.locator("form.settings-signin").waitFor({ timeout: 30_000 });
}

/** The text of the account's current version (gzip unpacked), or "" without one. */
function currentText(user) {
  const row = backend.state.vaults.get(user.id);
  const stored = row && backend.state.objects.get(row.object_path);
  if (!stored) return "";
  const bytes = Buffer.from(stored.bytes ?? stored);
  return (row.object_path.endsWith(".gz") ? gunzipSync(bytes) : bytes).toString("latin1");
}

const coursesOn = async (s) => (await s.select("SELECT code FROM courses WHERE deleted_at IS NULL ORDER BY code")).map((r) => r.code);

describe("two computers on one account", () => {
  let laptop;
  let desktop;
  let laptopData;
  let desktopData;

  before(async () => {
    laptopData = freshDataDir();
    desktopData = freshDataDir();
    laptop = await openApp(browser, laptopData.dir, { backend, onboard: true });
    desktop = await openApp(browser, desktopData.dir, { backend, onboard: true });
  });

  after(async () => {
    await laptop?.close();
    await desktop?.close();
    laptopData?.remove();
    desktopData?.remove();
  });

  test("a course added while signed out goes up at the next sign-in, or stays on that computer as a copy", async () => {
    const user = backend.createUser("away@student.test", PASSWORD);
    await addCourseOn(laptop.page, "BIO 101", "Cell Biology");
    await signIn(laptop, "away@student.test");
    await eventually(() => backend.state.vaults.get(user.id)?.version === 1, 30_000, "version 1");

    await signOut(laptop);
    await addCourseOn(laptop.page, "HIST 110", "World History");
    await signIn(laptop, "away@student.test");
    await eventually(() => currentText(user).includes("HIST 110"), 30_000, "the signed-out course in the account");
    assert.equal(backend.state.vaults.get(user.id).version, 2);

    // Signed out again, the laptop gets another course while the other computer moves the account on.
    await signOut(laptop);
    await addCourseOn(laptop.page, "ART 120", "Drawing");
    // the other computer has data of its own (its settings): it takes the account's
    await signInOnDesktop(desktop.page, "away@student.test", PASSWORD);
    await desktop.page.getByRole("heading", { name: "Choose which data to keep" }).waitFor({ timeout: 30_000 });
    await desktop.page.getByRole("button", { name: "Use this" }).nth(1).click();
    await desktop.page.getByRole("button", { name: "Use account’s data" }).click();
    await eventually(async () => (await coursesOn(desktop)).includes("HIST 110"), 30_000, "the account's data on the other computer");
    await addCourseOn(desktop.page, "CHEM 101", "General Chemistry");
    await eventually(() => currentText(user).includes("CHEM 101"), 30_000, "the other computer's version");

    await signIn(laptop, "away@student.test");
    await toastOf(laptop.page, "Your changes here were saved as “Unsynced changes from this device”").waitFor({ timeout: 30_000 });
    await eventually(async () => (await coursesOn(laptop)).includes("CHEM 101"), 30_000, "the newer version on the laptop");
    await openAccount(laptop);
    await laptop.page.locator(".settings-row", { hasText: "Unsynced changes from this device" }).waitFor({ timeout: 30_000 });
    assert.deepEqual(laptop.errors, []);
    assert.deepEqual(desktop.errors, []);
  });

  test("cloud data deleted on one computer stays deleted: the other signs out and keeps its own data", async () => {
    const user = [...backend.auth.users.values()].find((u) => u.email === "away@student.test");
    await openAccount(laptop);
    await laptop.page.getByRole("button", { name: "Delete…" }).click();
    await laptop.page.getByRole("dialog", { name: "Delete all your Quillbee cloud data?" }).getByRole("button", { name: "Continue" }).click();
    await laptop.page.getByRole("dialog", { name: "Are you absolutely sure?" }).getByRole("button", { name: "Delete everything" }).click();
    await laptop.page.locator("form.settings-signin").waitFor({ timeout: 30_000 });
    assert.equal(backend.state.vaults.has(user.id), false);

    // The other computer's next sync finds the account empty.
    await openAccount(desktop);
    await desktop.page.getByRole("button", { name: "Sync now" }).click();
    await toastOf(desktop.page, DELETED_ELSEWHERE).waitFor({ timeout: 30_000 });
    await desktop.page.locator("form.settings-signin").waitFor({ timeout: 30_000 });
    assert.equal(backend.state.vaults.has(user.id), false);
    assert.deepEqual([...backend.state.objects.keys()].filter((p) => p.startsWith(`${user.id}/`)), []);
    assert.ok((await coursesOn(desktop)).includes("CHEM 101"), "the other computer keeps its data");
    // signed out, it stores nothing any more, whatever it does
    await addCourseOn(desktop.page, "MATH 220", "Linear Algebra");
    await desktop.page.evaluate(() => window.dispatchEvent(new Event("online")));
    assert.equal(backend.state.vaults.has(user.id), false);
    assert.deepEqual(desktop.errors, []);
  });
});
