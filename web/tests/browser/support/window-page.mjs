// Finding and using the app's controls in the real window. The page re-renders under the test, and
// the driver then reports a found (or held) element as stale: every lookup, click and keystroke
// here finds its element afresh and tries again until it works or the wait runs out.
import { createRequire } from "node:module";
import { join } from "node:path";
import { eventually, WEB_DIR } from "./program.mjs";

const require = createRequire(join(WEB_DIR, "package.json"));
const { By } = require("selenium-webdriver");

export const WAIT_MS = 10_000;
export const DIALOG = '//*[@role="dialog"]';

/** XPath text literal for any text without both kinds of quote. */
export const literal = (text) => (text.includes('"') ? `'${text}'` : `"${text}"`);
export const has = (cls) => `contains(concat(" ", normalize-space(@class), " "), " ${cls} ")`;
export const buttonX = (name, within = "") =>
  `${within}//button[normalize-space(.)=${literal(name)} or @aria-label=${literal(name)}]`;
export const textX = (content, within = "") => `${within}//*[normalize-space(.)=${literal(content)}]`;
export const navX = (label) => `//nav[@aria-label="Main"]//button[starts-with(normalize-space(.), ${literal(label)})]`;
export const labelledX = (label, within = "") => `${within}//*[@aria-label=${literal(label)}]`;

/** The local date `days` from today, as the page writes it: the window's clock is the real one. */
export function localDate(days) {
  const d = new Date();
  d.setDate(d.getDate() + days);
  const pad = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The page's command channel, called as the page's own code does; answers the parsed reply. */
export const CALL = `async (name, body) => {
  const r = await fetch("ipc://localhost/" + name, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const text = await r.text();
  if (r.status !== 200) throw new Error(name + ": " + r.status + " " + text);
  return text ? JSON.parse(text) : null;
}`;

/** The lookups and actions bound to one driver. */
export function windowPage(driver, inPage) {
  /** Polls `probe` until it answers something truthy; a stale element counts as "not yet". */
  const settled = (probe, what) =>
    eventually(
      async () => {
        try {
          return await probe();
        } catch (e) {
          if (e.name === "StaleElementReferenceError") return null;
          throw e;
        }
      },
      WAIT_MS,
      what,
    );

  /**
   * The first shown element the XPath finds, waiting for it. The frame app.html paints before the
   * application's first render is inert and carries copies of the sidebar: its elements never count.
   */
  const shown = (xpath, what = xpath) =>
    settled(async () => {
      for (const el of await driver.findElements(By.xpath(xpath))) {
        if ((await el.isDisplayed()) && !(await driver.executeScript("return arguments[0].closest('[inert]') !== null", el))) return el;
      }
      return null;
    }, what);

  const call = (name, body) => inPage(driver, CALL, name, body);

  return {
    settled,
    shown,
    call,
    select: (sql, params = []) => call("db_select", { sql, params }),
    gone: (xpath, what) => settled(async () => (await driver.findElements(By.xpath(xpath))).length === 0, what),
    /** Clicks what the XPath finds once it is shown, trying again while the page re-renders it. */
    click: (xpath, what = xpath) =>
      settled(async () => {
        await (await shown(xpath, what)).click();
        return true;
      }, what),
    heading: (content) => shown(`//main//h1[contains(normalize-space(.), ${literal(content)})]`, `heading ${content}`),
    /** Finds the control a field's visible label names. */
    field:
      (label, within = DIALOG) =>
      async () => {
        const el = await shown(`${within}//label[normalize-space(.)=${literal(label)}]`, `label ${label}`);
        return driver.findElement(By.id(await el.getAttribute("for")));
      },
    /** Finds the last control the XPath finds. */
    last: (xpath) => async () => (await driver.findElements(By.xpath(xpath))).at(-1),
    // Typing replaces the selected text, so typing again after a re-render gives the same value.
    // Selecting with a Ctrl+A chord would leave Ctrl held for the keys after it in this driver, and
    // Ctrl+1 means Home.
    fill: (find, value) =>
      settled(async () => {
        const control = await find();
        await driver.executeScript("arguments[0].select()", control);
        await control.sendKeys(value);
        return true;
      }, `typing ${value}`),
  };
}
