// Finding controls by what the student reads, from the page's DOM: puppeteer's accessibility
// selectors time out over WebDriver BiDi, so labels, buttons and texts are matched in the page.
// Each helper waits (up to `timeout` ms) for a visible match and answers its element handle.

const WAIT = 20_000;

/** The page-side search: `kind` "label" (the control a label names), "button" or "text". */
function find(kind, text, within) {
  const norm = (s) => (s ?? "").replace(/\s+/g, " ").trim();
  const visible = (el) => !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
  const root = (within && document.querySelector(within)) || document;
  if (kind === "label") {
    for (const label of root.querySelectorAll("label")) {
      if (norm(label.textContent) !== text && norm(label.firstChild?.textContent) !== text) continue;
      const control = label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector("input, select, textarea");
      if (visible(control)) return control;
    }
    for (const el of root.querySelectorAll("[aria-label]")) if (el.getAttribute("aria-label") === text && visible(el)) return el;
    return null;
  }
  if (kind === "button") {
    for (const el of root.querySelectorAll("button, a, [role=button], [role=tab]")) {
      const name = el.getAttribute("aria-label") ?? norm(el.textContent);
      const title = el.getAttribute("title") ?? "";
      const named = name === text || norm(el.textContent) === text || title === text || title.startsWith(`${text} (`);
      if (visible(el) && !el.disabled && named) return el;
    }
    return null;
  }
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT);
  for (let el = walker.nextNode(); el; el = walker.nextNode()) {
    if (norm(el.textContent).includes(text) && ![...el.children].some((c) => norm(c.textContent).includes(text)) && visible(el)) return el;
  }
  return null;
}

async function waitFor(page, kind, text, { within = null, timeout = WAIT } = {}) {
  try {
    const handle = await page.waitForFunction(find, { timeout, polling: 100 }, kind, text, within);
    return handle.asElement();
  } catch (e) {
    throw new Error(`no ${kind} “${text}” on ${page.url()} within ${timeout} ms`, { cause: e });
  }
}

/** The input, select or text area that the label `text` names (or whose accessible label is `text`). */
export const field = (page, text, options) => waitFor(page, "label", text, options);

/** The enabled button or link whose accessible name or text is `text`. */
export const button = (page, text, options) => waitFor(page, "button", text, options);

/** The innermost visible element whose text contains `text`. */
export const text = (page, text, options) => waitFor(page, "text", text, options);

/** Clicks the button named `name`. */
export async function press(page, name, options) {
  await (await button(page, name, options)).click();
}

/** Replaces the value of the field labelled `label` with `value`, typed as the student types. */
export async function fill(page, label, value, options) {
  const control = await field(page, label, options);
  await control.click({ count: 3 });
  await control.evaluate((el) => el.select?.());
  await page.keyboard.press("Backspace");
  await control.type(value);
}
