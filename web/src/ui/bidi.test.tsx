import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "../test/render";
import { IsolatedList, QuotedText, quotedParts, writtenDirection } from "./bidi";
import { Input, Textarea } from "./controls";

afterEach(cleanup);

const q = (text: string) => ({ text, quoted: true });
const p = (text: string) => ({ text, quoted: false });

describe("user text in a line of ours", () => {
  it.each([
    ["no quote", "Logged 30 min", [p("Logged 30 min")]],
    ["one title", "Moved “מבחן” to Recently deleted", [p("Moved “"), q("מבחן"), p("” to Recently deleted")]],
    ["two titles", "“a” and “b”", [p("“"), q("a"), p("” and “"), q("b"), p("”")]],
    ["an empty quote", "Added “”", [p("Added “"), p("”")]],
    ["an unclosed quote stays text", "Added “half", [p("Added “half")]],
  ])("%s", (_, sentence, parts) => {
    expect(quotedParts(sentence)).toEqual(parts);
    expect(quotedParts(sentence).map((part) => part.text).join("")).toBe(sentence);
  });

  it("isolates quoted titles and every part of a joined line", async () => {
    const { container } = await render(
      <>
        <p id="toast">
          <QuotedText text="Moved “ד״ר כהן” to Recently deleted" />
        </p>
        <p id="line">
          <IsolatedList parts={["Fall 2026", "ד״ר כהן", "3 units"]} />
        </p>
      </>,
    );
    expect([...container.querySelectorAll("#toast bdi")].map((b) => b.textContent)).toEqual(["ד״ר כהן"]);
    expect(container.querySelector("#toast")!.textContent).toBe("Moved “ד״ר כהן” to Recently deleted");
    expect([...container.querySelectorAll("#line bdi")].map((b) => b.textContent)).toEqual(["Fall 2026", "ד״ר כהן", "3 units"]);
    expect(container.querySelector("#line")!.textContent).toBe("Fall 2026 · ד״ר כהן · 3 units");
  });

  it("lets written fields follow their text's direction, and leaves number and date fields alone", async () => {
    const { container } = await render(
      <>
        <Input id="plain" />
        <Input id="search" type="search" />
        <Input id="number" type="number" />
        <Input id="date" type="date" />
        <Input id="forced" dir="rtl" />
        <Textarea id="area" />
      </>,
    );
    const dir = (id: string) => container.querySelector(`#${id}`)!.getAttribute("dir");
    expect([dir("plain"), dir("search"), dir("number"), dir("date"), dir("forced"), dir("area")]).toEqual(["auto", "auto", null, null, "rtl", "auto"]);
  });

  // A text area whose text the page holds gets the direction worked out from it rather than the
  // browser's "auto", which reads the whole text again at every input (a megabyte arriving at once).
  it("gives a text area the direction of the text it holds", async () => {
    const { container } = await render(
      <>
        <Textarea id="english" value="Lecture 3" onChange={() => {}} />
        <Textarea id="hebrew" value="שיעור 3" onChange={() => {}} />
      </>,
    );
    const dir = (id: string) => container.querySelector(`#${id}`)!.getAttribute("dir");
    expect([dir("english"), dir("hebrew")]).toEqual(["ltr", "rtl"]);
  });

  it.each<[string, string, "ltr" | "rtl"]>([
    ["an English text", "Lecture notes", "ltr"],
    ["a Hebrew text", "הרצאה", "rtl"],
    ["an Arabic text after digits and signs", "12. — محاضرة", "rtl"],
    ["English before Hebrew", "Week 2 שבוע", "ltr"],
    ["Hebrew before English", "שבוע Week 2", "rtl"],
    ["digits only", "2026", "ltr"],
    ["nothing", "", "ltr"],
    ["a letter outside the first plane after blanks", "  \u{1E900}", "rtl"],
  ])("%s is written %s", (_name, text, direction) => {
    expect(writtenDirection(text)).toBe(direction);
  });
});
