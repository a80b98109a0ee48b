#!/usr/bin/env node
// Note-input figures: how long the page is blocked when a large text arrives in a note's body as
// one input event (the field's value set whole, as automation and some input methods deliver it),
// beside a bare text area on the same page, in Chromium against the headless shell. Prints the
// median and the spread of several runs on the page's own clock; asserts nothing about the times.
//
//   node bench/note_input_bench.mjs [--runs N] [--chars N] [--variants]
//
// `--variants` also times bare text areas with the note's direction rule (dir=auto) and with its
// style sheet, in its place: what of the note's cost is the field's own.
import { launchChromium, openApp } from "../web/tests/browser/support/app-page.mjs";
import { freshDataDir } from "../web/tests/browser/support/program.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
};
const RUNS = option("--runs", 5);
const CHARS = option("--chars", 1_000_000);

/** In the page: sets `field`'s value to a text of `chars` characters with one input event; answers ms until the next frame. */
const INPUT_ONCE = async ([selector, chars, round]) => {
  const field = document.querySelector(selector);
  const text = `Round ${round}: ` + "The membrane is a lipid bilayer; proteins float in it.\n".repeat(Math.ceil(chars / 55)).slice(0, chars);
  field.focus();
  const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
  const start = performance.now();
  setValue.call(field, text);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  return performance.now() - start;
};

const summary = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(0)} ms (${sorted[0].toFixed(0)}–${sorted.at(-1).toFixed(0)} ms over ${sorted.length} runs)`;
};

const browser = await launchChromium();
const data = freshDataDir();
let session;
try {
  session = await openApp(browser, data.dir, { onboard: true });
  const { page } = session;
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Materials/ }).click();
  await page.getByRole("button", { name: "New note" }).first().click();
  await page.locator(".note-body").waitFor();
  await page.evaluate(() => {
    const bare = document.createElement("textarea");
    bare.id = "bare-field";
    bare.style.cssText = "position:fixed;bottom:0;left:0;width:400px;height:200px";
    document.body.append(bare);
    const auto = bare.cloneNode();
    auto.id = "auto-field";
    auto.dir = "auto";
    document.body.append(auto);
    const styled = document.createElement("textarea");
    styled.id = "styled-field";
    styled.className = "textarea note-body";
    document.querySelector(".note-editor").append(styled);
  });
  const figures = { note: [], bare: [], auto: [], styled: [] };
  for (let round = 0; round < RUNS; round++) {
    figures.bare.push(await page.evaluate(INPUT_ONCE, ["#bare-field", CHARS, round]));
    if (process.argv.includes("--variants")) {
      figures.auto.push(await page.evaluate(INPUT_ONCE, ["#auto-field", CHARS, round]));
      figures.styled.push(await page.evaluate(INPUT_ONCE, ["#styled-field", CHARS, round]));
    }
    figures.note.push(await page.evaluate(INPUT_ONCE, [".note-body", CHARS, round]));
    // The note's save of that text goes before the next round.
    await page.locator(".note-editor .save-status").getByText("Saved", { exact: true }).waitFor({ timeout: 60_000 });
  }
  console.log(`${CHARS} characters as one input event`);
  console.log(`  bare text area: ${summary(figures.bare)}`);
  console.log(`  note body:      ${summary(figures.note)}`);
  if (figures.auto.length) {
    console.log(`  bare, dir=auto: ${summary(figures.auto)}`);
    console.log(`  bare, the note's style, beside it: ${summary(figures.styled)}`);
  }
} finally {
  await session?.close();
  await browser.close();
  data.remove();
}

