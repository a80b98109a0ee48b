// The account in Chromium against the local stand-in of the backend: the web edition's sign-in gate
// (served by the stand-in itself) and, against the headless shell, the desktop sign-in with the
// first-link choice, a sync round trip between two computers, and the Account & sync section.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { gunzipSync } from "node:zlib";
import { after, before, describe, test } from "node:test";
import { finishOnboarding, openAccountSettings, openApp, openPage, signInOnDesktop, useBrowser } from "./support/app-page.mjs";
import { eventually, freshDataDir } from "./support/program.mjs";

const PASSWORD = "correct horse battery";

let browser;
let backend;

useBrowser({ standin: {} }, (opened) => ({ browser, backend } = opened));

const webPage = () => openPage(browser, { backend });

const pathOf = (page) => {
  const u = new URL(page.url());
  return u.pathname + u.search;
};

describe("the web edition's sign-in gate", () => {
  test("sign-up refuses a 9-character password before any request, then follows the service's mode", async () => {
    const { context, page } = await webPage();
    await page.goto(`${backend.origin}/signup`);
    await page.getByRole("heading", { name: "Create your account" }).waitFor();
    await page.getByLabel("Email").fill("new@student.test");
    await page.getByLabel("Password", { exact: true }).fill("123456789");
    await page.getByText("At least 10 characters").waitFor();
    await page.getByLabel("Confirm password").fill("123456789");
    const before = backend.requestsTo("/auth/v1/signup").length;
    await page.getByRole("button", { name: "Create account" }).click();
    await page.getByRole("alert").filter({ hasText: "Use at least 10 characters." }).waitFor();
    await page.getByLabel("Password", { exact: true }).fill("1234567890");
    await page.getByRole("button", { name: "Create account" }).click();
    await page.getByRole("alert").filter({ hasText: "The passwords don’t match." }).waitFor();
    assert.equal(backend.requestsTo("/auth/v1/signup").length, before);

    backend.state.signupMode = "closed";
    await page.getByLabel("Confirm password").fill("1234567890");
    await page.getByRole("button", { name: "Create account" }).click();
    await page
      .getByRole("alert")
      .filter({ hasText: "Quillbee isn’t open for new accounts yet. It’s invite-only while we test, so check back soon." })
      .waitFor();

    backend.state.signupMode = "confirm";
    await page.getByRole("button", { name: "Create account" }).click();
    await page.getByRole("heading", { name: "Check your email" }).waitFor();
    await page.getByText("We sent a link to new@student.test. Open it on this device to finish creating your account.").waitFor();
    backend.state.signupMode = "open";
    await context.close();
  });

  test("a wrong password is named as such", async () => {
    backend.createUser("known@student.test", PASSWORD);
    const { context, page } = await webPage();
    await page.goto(`${backend.origin}/login`);
    await page.getByLabel("Email").fill("known@student.test");
    await page.getByLabel("Password").fill("not the password");
    await page.getByRole("button", { name: "Sign in" }).click();
    await page.getByRole("alert").filter({ hasText: "That email and password don’t match an account." }).waitFor();
    await context.close();
  });

  test("a desktop connect link survives the sign-in; a “//” next does not", async () => {
    backend.createUser("next@student.test", PASSWORD);
    const { context, page } = await webPage();
    await page.goto(`${backend.origin}/app?connect=google&from=app`);
    await eventually(() => pathOf(page) === "/login?next=%2Fapp%3Fconnect%3Dgoogle%26from%3Dapp", 10_000, "the login address");
    await page.getByLabel("Email").fill("next@student.test");
    await page.getByLabel("Password").fill(PASSWORD);
    await page.getByRole("button", { name: "Sign in" }).click();
    await page.getByRole("dialog", { name: "Connect Google Calendar?" }).waitFor();
    assert.equal(pathOf(page), "/app?connect=google&from=app");
    await page.getByRole("button", { name: "Not now" }).click();
    await eventually(() => pathOf(page) === "/app", 5000, "the app address");
    await context.close();

    const second = await webPage();
    await second.page.goto(`${backend.origin}/login?next=//evil.example/app`);
    await second.page.getByLabel("Email").fill("next@student.test");
    await second.page.getByLabel("Password").fill(PASSWORD);
    await second.page.getByRole("button", { name: "Sign in" }).click();
    await eventually(() => pathOf(second.page) === "/app", 10_000, "the app address");
    assert.equal(new URL(second.page.url()).origin, backend.origin);
    await second.context.close();
  });

  test("a recovery link opens “Choose a new password” and the new one signs in", async () => {
    backend.createUser("forgot@student.test", PASSWORD);
    const { context, page } = await webPage();
    await page.goto(`${backend.origin}/login`);
    await page.getByRole("button", { name: "Forgot password?" }).click();
    await page.getByRole("heading", { name: "Reset your password" }).waitFor();
    await page.getByLabel("Email").fill("forgot@student.test");
    await page.getByRole("button", { name: "Send reset link" }).click();
    await page.getByRole("alert").filter({ hasText: "If that email has an account, a reset link is on its way." }).waitFor();
    const mail = backend.lastMail("forgot@student.test");
    assert.equal(mail.kind, "recovery");
    assert.ok(mail.link.startsWith(`${backend.origin}/login#`));
    // the mail is opened as a new page, as a mail program opens it
    const fromMail = await context.newPage();
    await fromMail.goto(mail.link);
    await fromMail.getByRole("heading", { name: "Choose a new password" }).waitFor();
    await fromMail.getByLabel("New password").fill("a brand new passphrase");
    await fromMail.getByLabel("Confirm password").fill("a brand new passphrase");
    await fromMail.getByRole("button", { name: "Save password" }).click();
    await eventually(() => pathOf(fromMail) === "/app", 10_000, "the app address");
    const user = [...backend.auth.users.values()].find((u) => u.email === "forgot@student.test");
    assert.equal(user.password, "a brand new passphrase");
    await context.close();
  });

  test("connecting Google goes through the consent page and back", async () => {
    const user = backend.createUser("connect@student.test", PASSWORD);
    const { context, page } = await webPage();
    await page.goto(`${backend.origin}/app?connect=google`);
    await page.getByLabel("Email").fill("connect@student.test");
    await page.getByLabel("Password").fill(PASSWORD);
    await page.getByRole("button", { name: "Sign in" }).click();
    const ask = page.getByRole("dialog", { name: "Connect Google Calendar?" });
    await ask.waitFor();
    await ask.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "Sign in with Google" }).waitFor();
    await page.getByRole("button", { name: "Allow" }).click();
    await page.locator(".toast", { hasText: "Google Calendar connected" }).waitFor();
    assert.equal(pathOf(page), "/app");
    assert.ok(backend.state.connections.get(user.id)?.google, "the account holds the connection");
    // the token the backend now vends is one a provider stand-in would accept
    const session = await page.evaluate(() => JSON.parse(localStorage.getItem("quillbee-auth")).access_token);
    const reply = await fetch(`${backend.origin}/functions/v1/quillbee`, {
      method: "POST",
      headers: { apikey: backend.key, authorization: `Bearer ${session}`, "content-type": "application/json" },
      body: JSON.stringify({ action: "token", provider: "google" }),
    });
    const { accessToken } = await reply.json();
    assert.equal(backend.tokens.accepts("google")(accessToken), true);
    await context.close();
  });
});

describe("the desktop edition against the stand-in", () => {
  const seeded = "INSERT INTO courses (name, code, color) VALUES (?1, ?2, '#1F7A89')";
  let laptop;
  let desktop;
  let laptopData;
  let desktopData;

  const computer = (dataDir) => openApp(browser, dataDir, { backend, onboard: true });

  const openAccount = (s) => openAccountSettings(s.page);
  const signIn = (s, email) => signInOnDesktop(s.page, email, PASSWORD);

  const objectsOf = (uid) => [...backend.state.objects.keys()].filter((p) => p.startsWith(`${uid}/db/`));

  before(async () => {
    laptopData = freshDataDir();
    desktopData = freshDataDir();
    laptop = await computer(laptopData.dir);
    desktop = await computer(desktopData.dir);
  });

  after(async () => {
    await laptop?.close();
    await desktop?.close();
    laptopData?.remove();
    desktopData?.remove();
  });

  test("the first computer uploads; the second chooses the account's data and downloads it", async () => {
    const user = backend.createUser("desk@student.test", PASSWORD);
    await laptop.call("db_execute", { sql: seeded, params: ["Organic Chemistry", "CHEM 201"] });
    await signIn(laptop, "desk@student.test");
    await laptop.page.getByText("Signed in", { exact: true }).waitFor();
    await eventually(() => backend.state.vaults.get(user.id)?.version === 1, 20_000, "version 1");
    assert.equal(backend.state.vaults.get(user.id).device, "Linux computer");

    await desktop.call("db_execute", { sql: seeded, params: ["Linear Algebra", "MATH 220"] });
    await signIn(desktop, "desk@student.test");
    await desktop.page.getByRole("heading", { name: "Choose which data to keep" }).waitFor();
    await desktop.page.getByText(/^Last saved .* from your Linux computer · /).waitFor();
    await desktop.page.getByRole("button", { name: "Use this" }).nth(1).click();
    await desktop.page.getByRole("button", { name: "Use account’s data" }).click();
    await desktop.page.locator(".toast", { hasText: "Linked. This computer now syncs with your account." }).waitFor();
    await eventually(async () => {
      const rows = await desktop.select("SELECT code FROM courses WHERE deleted_at IS NULL ORDER BY code");
      return rows.length === 1 && rows[0].code === "CHEM 201";
    }, 20_000, "the account's data on the second computer");
    assert.equal(backend.state.vaults.get(user.id).version, 1, "choosing the account's data uploads nothing");
    assert.equal(objectsOf(user.id).length, 1);
  });

  test("change password: equal, wrong current, then success", async () => {
    const page = laptop.page;
    await page.getByRole("button", { name: "Change password" }).click();
    const dialog = page.getByRole("dialog", { name: "Change password" });
    const fill = async (current, next, again) => {
      await dialog.getByLabel("Current password").fill(current);
      await dialog.getByLabel("New password", { exact: true }).fill(next);
      await dialog.getByLabel("New password again").fill(again);
      await dialog.getByRole("button", { name: "Save password" }).click();
    };
    await fill(PASSWORD, PASSWORD, PASSWORD);
    await dialog.getByRole("alert").filter({ hasText: "Choose a password different from the current one." }).waitFor();
    await fill("not the current one", "another good password", "another good password");
    await dialog.getByRole("alert").filter({ hasText: "Your current password isn’t right." }).waitFor();
    await fill(PASSWORD, "another good password", "another good password");
    await page.locator(".toast", { hasText: "Password changed. Use it on all your devices." }).waitFor();
    await dialog.waitFor({ state: "hidden" });
    const user = [...backend.auth.users.values()].find((u) => u.email === "desk@student.test");
    assert.equal(user.password, "another good password");
    user.password = PASSWORD;
  });

  test("a change syncs and the other computer downloads it; restoring an older version makes a new highest one", async () => {
    const user = [...backend.auth.users.values()].find((u) => u.email === "desk@student.test");
    // a write through the page, as any screen makes it
    await laptop.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "General" }).click();
    await laptop.page.locator("#profile-name").fill("Robin");
    await laptop.page.locator("#profile-name").blur();
    await eventually(() => backend.state.vaults.get(user.id)?.version === 2, 30_000, "version 2");
    await desktop.page.getByRole("button", { name: "Sync now" }).click();
    await eventually(async () => {
      const rows = await desktop.select("SELECT value FROM settings WHERE key = 'profile'");
      return rows.length === 1 && JSON.parse(rows[0].value).name === "Robin";
    }, 20_000, "the change on the other computer");

    await openAccount(laptop);
    await laptop.page.getByText("Version 1", { exact: true }).waitFor();
    await laptop.page.getByRole("button", { name: "Restore" }).click();
    await laptop.page.getByRole("dialog", { name: "Restore version 1?" }).getByRole("button", { name: "Restore" }).click();
    await laptop.page.locator(".toast", { hasText: "Restored. Your previous data is kept as a backup." }).waitFor();
    await eventually(() => backend.state.vaults.get(user.id)?.version === 3, 20_000, "version 3");
    const rows = await laptop.select("SELECT value FROM settings WHERE key = 'profile'");
    assert.ok(rows.length === 0 || JSON.parse(rows[0].value).name !== "Robin", "the restored data has no name");
    await laptop.page.getByText("Version 2", { exact: true }).waitFor();
  });

  test("a conflict copy is listed under “Saved on this device” and downloads as “Quillbee {stamp}.sqlite3”", async () => {
    const user = [...backend.auth.users.values()].find((u) => u.email === "desk@student.test");
    await openAccount(desktop);
    await desktop.page.getByRole("button", { name: "Sync now" }).click();
    // the other computer first takes the restored version, so that its edit is the next one
    await eventually(async () => {
      const rows = await desktop.select("SELECT value FROM settings WHERE key = 'profile'");
      return rows.length === 0 || JSON.parse(rows[0].value).name !== "Robin";
    }, 20_000, "the restored version on the other computer");
    // the settings row (the sidebar says "Synced" too)
    await desktop.page.locator("main").getByText(/^Synced /).waitFor();
    const version = backend.state.vaults.get(user.id).version;
    // the laptop cannot reach the account while it changes; meanwhile the other computer commits
    const unreachable = `${backend.origin}/**`;
    await laptop.page.route(unreachable, (route) => route.abort());
    await laptop.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "General" }).click();
    await laptop.page.locator("#profile-name").fill("Offline edit");
    await laptop.page.locator("#profile-name").blur();
    await eventually(async () => {
      const rows = await laptop.select("SELECT value FROM settings WHERE key = 'profile'");
      return rows.length === 1 && JSON.parse(rows[0].value).name === "Offline edit";
    }, 10_000, "the laptop's own edit saved");
    await desktop.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "General" }).click();
    await desktop.page.locator("#profile-name").fill("Other computer");
    await desktop.page.locator("#profile-name").blur();
    await eventually(() => backend.state.vaults.get(user.id)?.version === version + 1, 30_000, "the other computer's commit");
    await laptop.page.unroute(unreachable);
    await openAccount(laptop);
    await laptop.page.getByRole("button", { name: "Sync now" }).click();
    // the student hears where the edit went, whatever page is open
    await laptop.page
      .locator(".toast", { hasText: "Your changes here were saved as “Unsynced changes from this device”" })
      .waitFor({ timeout: 30_000 });
    await openAccount(laptop);
    await laptop.page.locator(".settings-row", { hasText: "Unsynced changes from this device" }).waitFor({ timeout: 30_000 });
    // the copy made before the restore is listed beside it
    await laptop.page.getByText("Copy before a restore").waitFor();
    const downloading = laptop.page.waitForEvent("download");
    await laptop.page
      .locator(".settings-row", { hasText: "Unsynced changes from this device" })
      .getByRole("button", { name: "Download" })
      .click();
    const download = await downloading;
    assert.match(download.suggestedFilename(), /^Quillbee \d{4}-\d{2}-\d{2}-\d{2}-\d{2}\.sqlite3$/);
    const bytes = readFileSync(await download.path());
    assert.equal(bytes.subarray(0, 15).toString(), "SQLite format 3");
    const rows = await laptop.select("SELECT value FROM settings WHERE key = 'profile'");
    assert.equal(JSON.parse(rows[0].value).name, "Other computer");
  });
});

describe("signing out and changing accounts", () => {
  const API = ["auth", "rest", "storage", "functions"].map((part) => (origin) => `${origin}/${part}/v1/**`);
  const unreachable = (context) => Promise.all(API.map((path) => context.route(path(backend.origin), (route) => route.abort())));
  const reachable = (context) => Promise.all(API.map((path) => context.unroute(path(backend.origin))));
  const SERVER_NOT_TOLD =
    "You’re signed out on this device. Quillbee’s server couldn’t be reached, so your session there ends as soon as this device reaches it again.";
  const OWED = "quillbee.revocations-owed";
  /** Everything the page keeps in local storage, as one text. */
  const localStorageText = (page) => page.evaluate(() => Object.keys(localStorage).map((k) => `${k}=${localStorage.getItem(k)}`).join("\n"));

  test("the web edition signs out while the server can't be reached, stays signed out, and ends the session once it can", async () => {
    const user = backend.createUser("offline@student.test", PASSWORD);
    const { context, page } = await webPage();
    await page.goto(`${backend.origin}/login`);
    await page.getByLabel("Email").fill("offline@student.test");
    await page.getByLabel("Password").fill(PASSWORD);
    await page.getByRole("button", { name: "Sign in" }).click();
    await page.getByRole("button", { name: "Continue", exact: true }).first().waitFor();
    await unreachable(context);
    await finishOnboarding(page);
    const accessToken = await page.evaluate(() => JSON.parse(localStorage.getItem("quillbee-auth")).access_token);
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Settings\b/ }).click();
    await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
    await page.getByRole("button", { name: "Sign out", exact: true }).click();
    await page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByRole("button", { name: "Sign out" }).click();
    // the last sync cannot reach the account: "Sign out anyway" is offered, exactly then
    await page.getByRole("dialog", { name: "Sign out without syncing?" }).getByRole("button", { name: "Sign out anyway" }).click();
    await page.getByRole("status").filter({ hasText: SERVER_NOT_TOLD }).waitFor({ timeout: 15_000 });
    await page.getByRole("heading", { name: "Welcome back" }).waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("quillbee-auth")), null);
    // the session still works on the server; this device keeps its refresh token alone, to end it with
    assert.equal(backend.auth.liveSessionsOf(user.id).length, 1);
    const kept = await localStorageText(page);
    assert.match(kept, new RegExp(`^${OWED}=`, "m"));
    assert.ok(!kept.includes(accessToken) && !kept.includes("offline@student.test"), kept);

    await page.reload();
    await page.getByRole("heading", { name: "Welcome back" }).waitFor();
    await reachable(context);
    // the next start reaches the server: the session ends there
    await page.reload();
    await page.getByRole("heading", { name: "Welcome back" }).waitFor();
    await eventually(() => backend.auth.liveSessionsOf(user.id).length === 0, 15_000, "the session ended on the server");
    await eventually(async () => (await page.evaluate((key) => localStorage.getItem(key), OWED)) === null, 5000, "nothing owed");
    assert.equal(new URL(page.url()).pathname, "/login");
    assert.equal(await page.getByRole("navigation", { name: "Main" }).count(), 0);
    await context.close();
  });

  test("a logout the server refuses is sent again as soon as the browser is back online", async () => {
    const user = backend.createUser("refused@student.test", PASSWORD);
    const { context, page } = await webPage();
    await page.goto(`${backend.origin}/login`);
    await page.getByLabel("Email").fill("refused@student.test");
    await page.getByLabel("Password").fill(PASSWORD);
    await page.getByRole("button", { name: "Sign in" }).click();
    await finishOnboarding(page);
    backend.state.refuseLogout = true;
    const logouts = backend.requestsTo("/auth/v1/logout").length;
    try {
      await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Settings\b/ }).click();
      await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
      await page.getByRole("button", { name: "Sign out", exact: true }).click();
      await page.getByRole("dialog", { name: "Sign out of Quillbee?" }).getByRole("button", { name: "Sign out" }).click();
      await page.getByRole("status").filter({ hasText: SERVER_NOT_TOLD }).waitFor({ timeout: 15_000 });
      assert.equal(await page.evaluate(() => localStorage.getItem("quillbee-auth")), null);
      // the sign-in page's own try meets the same refusal: still owed
      await eventually(() => backend.requestsTo("/auth/v1/logout").length >= logouts + 2, 15_000, "the second logout");
      assert.equal(backend.auth.liveSessionsOf(user.id).length, 1);
      assert.notEqual(await page.evaluate((key) => localStorage.getItem(key), OWED), null);
    } finally {
      backend.state.refuseLogout = false;
    }
    await context.setOffline(true);
    await context.setOffline(false);
    await eventually(() => backend.auth.liveSessionsOf(user.id).length === 0, 15_000, "the session ended on the server");
    await eventually(async () => (await page.evaluate((key) => localStorage.getItem(key), OWED)) === null, 5000, "nothing owed");
    await context.close();
  });

  test("A, B, then A again on one computer: each account's stored files hold only its own data", async () => {
    const a = backend.createUser("first@student.test", PASSWORD);
    const b = backend.createUser("second@student.test", PASSWORD);
    const courseOf = { [a.id]: "FIRST-ONLY 101", [b.id]: "SECOND-ONLY 202" };
    const sharedData = freshDataDir();
    const otherData = freshDataDir();
    let shared;
    let other;
    try {
      const computer = async (dir) => {
        return openApp(browser, dir, { backend, onboard: true });
      };
      const openAccount = async (s) => {
        await s.page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Settings\b/ }).click();
        await s.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
      };
      const signIn = async (s, email) => {
        await openAccount(s);
        const form = s.page.locator("form.settings-signin");
        await form.getByLabel("Email").fill(email);
        await form.getByLabel("Password").fill(PASSWORD);
        await form.getByRole("button", { name: "Sign in", exact: true }).click();
      };
      const signOut = async (s) => {
        await openAccount(s);
        await s.page.getByRole("button", { name: "Sign out", exact: true }).click();
        const ask = s.page.getByRole("dialog", { name: "Sign out of Quillbee?" });
        await ask
          .getByText("Syncing stops. Everything stays on this computer and in your account; sign in again any time to resume.")
          .waitFor();
        await ask.getByRole("button", { name: "Sign out" }).click();
      };
      const takeAccountData = async (s, uid) => {
        await s.page.getByRole("heading", { name: "Choose which data to keep" }).waitFor();
        await s.page.getByRole("button", { name: "Use this" }).nth(1).click();
        await s.page.getByRole("button", { name: "Use account’s data" }).click();
        await eventually(async () => {
          const rows = await s.select("SELECT code FROM courses WHERE deleted_at IS NULL");
          return rows.length === 1 && rows[0].code === courseOf[uid];
        }, 20_000, "the account's data on this computer");
      };
      const addCourse = (s, code) => s.sql("INSERT INTO courses (name, code, color) VALUES (?1, ?1, '#1F7A89')", [code]);

      // the second account's data comes from another computer
      other = await computer(otherData.dir);
      await addCourse(other, courseOf[b.id]);
      await signIn(other, "second@student.test");
      await eventually(() => backend.state.vaults.get(b.id)?.version === 1, 20_000, "the second account's version 1");
      await other.close();
      other = null;

      shared = await computer(sharedData.dir);
      await addCourse(shared, courseOf[a.id]);
      await signIn(shared, "first@student.test");
      await shared.page.getByText("Signed in", { exact: true }).waitFor();
      await eventually(() => backend.state.vaults.get(a.id)?.version === 1, 20_000, "the first account's version 1");
      await signOut(shared);
      await shared.page.locator("form.settings-signin").waitFor();

      await signIn(shared, "second@student.test");
      await takeAccountData(shared, b.id);
      // the second student signs out while the server can't be reached: after a restart nobody is signed in
      await unreachable(shared.page.context());
      await signOut(shared);
      await shared.page.locator(".toast", { hasText: SERVER_NOT_TOLD }).waitFor({ timeout: 15_000 });
      await shared.page.reload();
      await openAccount(shared);
      await shared.page.locator("form.settings-signin").waitFor();
      await reachable(shared.page.context());

      // the first student again: this computer now holds the second's data, so it asks
      await signIn(shared, "first@student.test");
      await takeAccountData(shared, a.id);
      // a change made through the screens, as a student makes it
      await shared.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "General" }).click();
      await shared.page.locator("#profile-name").fill("First student");
      await shared.page.locator("#profile-name").blur();
      await eventually(() => backend.state.vaults.get(a.id)?.version === 2, 20_000, "the first account's version 2");

      for (const uid of [a.id, b.id]) {
        const paths = [...backend.state.objects.keys()].filter((p) => p.startsWith(`${uid}/db/`));
        assert.ok(paths.length > 0);
        for (const path of paths) {
          const stored = backend.state.objects.get(path).bytes;
          const text = (path.endsWith(".gz") ? gunzipSync(stored) : stored).toString("latin1");
          for (const [owner, course] of Object.entries(courseOf)) {
            assert.equal(text.includes(course), owner === uid, `${path} and ${course}`);
          }
        }
      }
    } finally {
      await other?.close();
      await shared?.close();
      sharedData.remove();
      otherData.remove();
    }
  });
});
