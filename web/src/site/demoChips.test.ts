import { describe, expect, it } from "vitest";
import { demoTime, demoView, escapeHtml } from "./demoChips";

const TODAY = "2026-10-14"; // a Wednesday

describe("the landing page's quick-add demo", () => {
  it.each([
    [
      "Midterm CHEM 101 nov 4 2pm",
      ["title Midterm", "course CHEM 101", "date Wednesday, Nov 4", "time 2:00 PM", "kind Exam"],
      "CHEM 101 · Wednesday, Nov 4 · 2:00 PM · Exam",
    ],
    [
      "Lab report BIOL 186 due fri 5pm",
      ["title Lab report", "course BIOL 186", "date Friday, Oct 16", "time 5:00 PM", "kind Lab"],
      "BIOL 186 · Friday, Oct 16 · 5:00 PM · Lab",
    ],
    ["Essay draft PSYC 201 due mon 9am", ["title Essay draft", "course PSYC 201", "date Monday, Oct 19", "time 9:00 AM", "kind Assignment"], null],
    ["", [], ""],
  ])("%j", (input, chips, line) => {
    const view = demoView(input, TODAY);
    expect(view.chips.map((c) => `${c.kind} ${c.text}`)).toEqual(chips);
    if (line !== null) expect(view.line).toBe(line);
    expect(view.empty).toBe(input === "");
  });

  it("names the preview 'Your assignment' until there is a title", () => {
    expect(demoView("", TODAY).title).toBe("Your assignment");
    expect(demoView("CHEM 101 fri", TODAY).title).toBe("Your assignment");
  });

  it.each([
    ["00:05", "12:05 AM"],
    ["12:00", "12:00 PM"],
    ["23:59", "11:59 PM"],
  ])("time %s reads %s", (time, text) => expect(demoTime(time)).toBe(text));

  it("escapes what it inserts", () => {
    expect(escapeHtml(`<b a="1">&</b>`)).toBe("&lt;b a=&quot;1&quot;&gt;&amp;&lt;/b&gt;");
  });
});
