// Settings › Calendar sync in Chromium against the headless shell and the backend stand-in, whose
// Google Calendar stand-in honours only the tokens its "token" action vends: turning syncing on
// creates the calendars through the real token path, and a refused token offers Reconnect.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { toastOf, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const PASSWORD = "correct horse battery";
const EMAIL = "mirror@student.test";

let backend;
let s;
let user;

// The stand-in is the account service and Google Calendar of the shell and of the page.
useApp(
  {
    standin: {},
    seed: [
      "INSERT INTO courses (id, code, name, color) VALUES (1, 'BIO 201', 'Cell biology', '#1F7A89')",
      "INSERT INTO assignments (course_id, title, kind, due_date) VALUES (1, 'Lab report', 'assignment', date('now', 'localtime', '+2 days'))",
    ],
    onboard: true,
  },
  (opened) => ({ backend, session: s } = opened),
);

const toast = (text) => toastOf(s.page, text);

describe("Calendar sync", () => {
  test("turning syncing on creates the calendars with a token from the account", async () => {
    user = backend.createUser(EMAIL, PASSWORD);
    // As the consent page leaves the account once the student allowed Quillbee in the browser.
    backend.state.connections.set(user.id, { google: { since: "2026-10-01T08:00:00.000Z#1", label: EMAIL } });
    const page = s.page;
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Settings\b/ }).click();
    const sections = page.getByRole("navigation", { name: "Settings sections" });
    await sections.getByRole("button", { name: "Account & sync" }).click();
    const form = page.locator("form.settings-signin");
    await form.getByLabel("Email").fill(EMAIL);
    await form.getByLabel("Password").fill(PASSWORD);
    await form.getByRole("button", { name: "Sign in", exact: true }).click();
    await page.getByText("Signed in", { exact: true }).waitFor();

    await sections.getByRole("button", { name: "Calendar sync" }).click();
    await page.getByText("Your Google account is connected. Turn on syncing to create the Quillbee calendar.").waitFor();
    await page.getByText(`Google Calendar · ${EMAIL}`).waitFor();
    await page.getByRole("button", { name: "Turn on" }).click();
    await toast("Creating your Quillbee calendar…").waitFor();
    // The deadline and seven days of plans.
    await toast("Google Calendar updated (8 changes)").waitFor({ timeout: 20_000 });
    await page.getByText(`Connected · ${EMAIL}`).waitFor();
    await page.getByText(/^Last synced .*Updates a few seconds after you change something, and every 30 minutes\.$/).waitFor();
    await page.getByText("Exact colour in Google").waitFor();

    const summaries = [...backend.google.state.calendars.values()].map((c) => c.summary).sort();
    assert.deepEqual(summaries, ["Quillbee", "Quillbee · BIO 201"]);
    assert.ok(backend.requestsTo("/functions/v1/quillbee").length > 0);
    assert.ok(backend.google.log.every((e) => e.status !== 401), "every Google request carried a vended token");

    await page.getByRole("button", { name: "Sync now" }).click();
    await toast("Google Calendar is up to date").waitFor();
    assert.deepEqual(s.errors, []);
  });

  test("a token answer of 409 offers Reconnect", async () => {
    // Access withdrawn at Google: the page's cached token stops working and no new one is issued.
    backend.state.connections.get(user.id).google.revoked = true;
    backend.tokens.revoke("google", user.id);
    const page = s.page;
    await page.getByRole("button", { name: "Sync now" }).click();
    const text = "Google Calendar needs to be reconnected (Settings › Account & sync).";
    await toast(text).waitFor();
    await page.getByText("Last sync had a problem").waitFor();
    await page.locator(".settings-content").getByText(text, { exact: true }).waitFor();
    await page.getByRole("button", { name: "Reconnect", exact: true }).waitFor();
    await eventually(async () => {
      const rows = await s.select("SELECT value FROM settings WHERE key = 'google'");
      return JSON.parse(rows[0].value).lastError === text;
    }, 10_000, "the recorded error");
  });
});
