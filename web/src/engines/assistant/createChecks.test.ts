import { describe, expect, it } from "vitest";
import { checkCreateForm, checkSourceLength, MAX_SOURCE_CHARS, pastedTitle, type CreateForm } from "./createChecks";

const FORM: CreateForm = { tool: "guide", source: "note", note: null, material: null, pasted: "", concept: "" };
const NOTE = { id: 1, title: "Week 1", body: "Cells." };

describe("checkCreateForm", () => {
  it.each<[Partial<CreateForm>, string | null]>([
    [{}, "Choose a note to use."],
    [{ note: { ...NOTE, body: " \n " } }, "That note is empty."],
    [{ note: NOTE }, null],
    [{ source: "material" }, "Choose a file to use."],
    [{ source: "material", material: { id: 2, title: "Reading" } }, null],
    [{ source: "paste", pasted: "   " }, "Paste some text first."],
    [{ source: "paste", pasted: "text" }, null],
    [{ source: "none" }, "Choose material to work from."],
    [{ tool: "explain", source: "none", concept: " " }, "Type the concept you want explained."],
    [{ tool: "explain", source: "none", concept: "LTP" }, null],
    // the source is checked before the concept
    [{ tool: "explain", source: "paste", pasted: "", concept: "" }, "Paste some text first."],
  ])("%j → %s", (change, message) => {
    expect(checkCreateForm({ ...FORM, ...change })).toBe(message);
  });
});

describe("checkSourceLength", () => {
  it("sends 180,000 characters and refuses one more, in rounded thousands", () => {
    expect(checkSourceLength("x".repeat(MAX_SOURCE_CHARS))).toBeNull();
    expect(checkSourceLength("x".repeat(MAX_SOURCE_CHARS + 1))).toBe(
      "That material is too long for one request (180k characters). Split it into smaller notes and try again.",
    );
    expect(checkSourceLength("x".repeat(250_600))).toContain("(251k characters)");
    expect(checkSourceLength(null)).toBeNull();
  });
});

describe("pastedTitle", () => {
  it.each([
    ["  Lecture 4: Memory  \nmore", "Lecture 4: Memory"],
    ["\n\nSecond line first\r\nthird", "Second line first"],
    ["y".repeat(80), "y".repeat(60)],
  ])("%j → %j", (text, title) => {
    expect(pastedTitle(text)).toBe(title);
  });
});
