import { describe, expect, it } from "vitest";
import { kindFor, sanitize, withoutExtension } from "./fileNames";

describe("kindFor", () => {
  it.each([
    ["reading.pdf", "pdf"],
    ["notes.final.PDF", "pdf"],
    ["essay.doc", "document"],
    ["essay.DOCX", "document"],
    ["essay.pages", "document"],
    ["essay.rtf", "document"],
    ["essay.odt", "document"],
    ["deck.ppt", "slides"],
    ["deck.pptx", "slides"],
    ["deck.key", "slides"],
    ["deck.odp", "slides"],
    ["a.png", "image"],
    ["a.jpg", "image"],
    ["a.jpeg", "image"],
    ["a.gif", "image"],
    ["a.heic", "image"],
    ["a.webp", "image"],
    ["a.tiff", "image"],
    ["a.txt", "text"],
    ["a.md", "text"],
    ["a.markdown", "text"],
    ["a.csv", "text"],
    ["drawing.svg", "other"],
    ["page.html", "other"],
    ["page.xhtml", "other"],
    ["archive.tar.gz", "other"],
    ["README", "other"],
    ["trailing.", "other"],
    ["constructor", "other"],
    ["x.constructor", "other"],
    ["x.toString", "other"],
  ])("%s is %s", (name, kind) => {
    expect(kindFor(name)).toBe(kind);
  });
});

describe("sanitize", () => {
  it.each([
    ["Lecture 3: Graphs.pdf", "Lecture 3_ Graphs.pdf"],
    ["  spaced out.txt  ", "spaced out.txt"],
    ["..hidden.txt", "hidden.txt"],
    ["...", "file"],
    [".…", "_"],
    ["", "file"],
    ["   ", "file"],
    ["###", "___"],
    // Only ASCII letters: the hosted storage refuses other keys.
    ["Résumé é.pdf", "R_sum_ _.pdf"],
    ["讲义.pdf", "__.pdf"],
    ["emoji 🐝.md", "emoji _.md"],
    ["tab\there.txt", "tab_here.txt"],
    ["a/b\\c.txt", "a_b_c.txt"],
    ["x".repeat(100) + ".pdf", "x".repeat(80)],
    ["y".repeat(76) + ".pdf", "y".repeat(76) + ".pdf"],
  ])("%j → %j", (name, stored) => {
    expect(sanitize(name)).toBe(stored);
  });

  it("keeps the first 80 characters, counting characters rather than code units", () => {
    expect(sanitize("🐝".repeat(100))).toBe("_".repeat(80));
  });
});

describe("withoutExtension", () => {
  it.each([
    ["notes.final.PDF", "notes.final"],
    ["Week 4 slides.pptx", "Week 4 slides"],
    ["README", "README"],
    [".bashrc", ".bashrc"],
    ["   .pdf", ".pdf"],
    [" \t.md", ".md"],
    ["  Week 1  .pdf", "  Week 1  "],
  ])("%j → %j", (name, title) => {
    expect(withoutExtension(name)).toBe(title);
  });
});
