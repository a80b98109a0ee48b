import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { macWordsIn } from "../test/macWords";

const WEB = join(import.meta.dirname, "../..");

/** What a visitor reads on a page: its text and the descriptions of its pictures, not its code. */
function readableText(file: string): string {
  const doc = new DOMParser().parseFromString(readFileSync(join(WEB, file), "utf8"), "text/html");
  for (const code of doc.querySelectorAll("script, style")) code.remove();
  const alts = [...doc.querySelectorAll("[alt]")].map((e) => e.getAttribute("alt"));
  return [doc.title, doc.body.textContent ?? "", ...alts].join("\n");
}

describe("the website's pages", () => {
  it.each(["index.html", "public/get/index.html", "public/404.html"])("%s names Linux, not macOS, for the desktop", (file) => {
    expect(macWordsIn(readableText(file))).toEqual([]);
  });

  it("sends Linux visitors who would install the web app to the browsers that can", () => {
    // Firefox on Linux has no way to install a web app into a window of its own
    expect(readableText("public/get/index.html")).toContain("open the web app in Chrome, Chromium or Edge, then install it from the address bar.");
  });

  it("lists the platforms the program runs on", () => {
    expect(readableText("index.html")).toContain("Linux · iPhone & iPad · Web");
  });
});
