// The first start from the keyboard in Chromium against the headless shell: the focus never falls to
// the page itself, neither on the last step (which has no "Continue") nor once the first course has
// been created and its page opens.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

let page;

useApp({}, (opened) => ({ page } = opened));

const focusedTag = () => page.evaluate(() => (document.activeElement === document.body ? "BODY" : (document.activeElement?.tagName ?? null)));

test("the last step's heading takes the focus from “Continue”, and the first course's page from its editor", async () => {
  for (let step = 0; step < 3; step++) {
    await page.getByRole("button", { name: "Continue", exact: true }).focus();
    await page.keyboard.press("Enter");
  }
  await page.getByRole("button", { name: "Add my first course" }).waitFor();
  await eventually(async () => (await focusedTag()) === "H1", 5_000, "the last step's heading to have the focus");

  await page.getByRole("button", { name: "Add my first course" }).focus();
  await page.keyboard.press("Enter");
  const dialog = page.getByRole("dialog", { name: "New course" });
  await dialog.getByLabel("Course code").fill("BIOL 186");
  await dialog.getByLabel("Name", { exact: true }).fill("Cell biology");
  await dialog.getByRole("button", { name: "Create course" }).click();
  await page.locator("main h1", { hasText: "BIOL 186" }).waitFor();
  await eventually(async () => (await focusedTag()) === "H1", 5_000, "the course page's heading to have the focus");
  assert.equal(await page.evaluate(() => document.activeElement?.closest("main") !== null), true);
});
