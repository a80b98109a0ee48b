import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "../test/render";
import { IsolatedList, QuotedText, quotedParts } from "./bidi";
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
});
