import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { byText, click } from "../../test/render";
import { dailyDeal } from "../../engines/focus";
import { todayString } from "../../lib/dates";
import { advance, closeApp, FIXED_NOW, openDatabase, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import FocusPage from "./FocusPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

function button(label: string | RegExp): HTMLElement {
  const b = byText(document.body, label, "button");
  if (!b) throw new Error(`no button ${label}`);
  return b;
}

async function confirmDialog(label: string) {
  await advance(50);
  await click(button(label));
  await settle();
}

describe("Focus page", () => {
  it("opens its side column with the compact streak card and the compact quote card, above the to-dos", async () => {
    await renderApp(db, <FocusPage />);
    await settle();
    const side = document.querySelector<HTMLElement>(".focus-side")!;
    const streak = side.querySelector<HTMLElement>('section[aria-label="Daily streak"]');
    expect(streak?.classList.contains("compact")).toBe(true);
    expect(streak!.textContent).toContain("0-day streak");
    // Compact: no closing line under the week.
    expect(streak!.querySelector(".streak-line")).toBeNull();
    const quote = side.querySelector<HTMLElement>(".quote-card.compact");
    expect(quote?.querySelector("blockquote")?.textContent).toBeTruthy();
    expect(quote!.textContent).toContain("New quote at");
    const order = [...side.children].map((el) => (el === streak ? "streak" : el === quote ? "quote" : el.textContent?.includes("This session’s to-dos") ? "todos" : "other"));
    expect(order.slice(0, 3)).toEqual(["streak", "quote", "todos"]);
    expect(side.querySelector('[aria-label="New to-do"]')?.getAttribute("dir")).toBe("auto");
  });

  it("starts a named session, runs, pauses and finishes with the celebration", async () => {
    const t = await renderApp(db, <FocusPage />);
    expect(document.querySelector(".page-header")!.textContent).toContain("Moxel is level 1, Moxelkin. 0 bones saved up.");
    await typeInto(document.querySelector('input[placeholder^="What are you studying?"]'), "Stoichiometry problems");
    await click(button("Deep 50 / 10"));
    await click(button("Start focusing"));
    await settle();
    expect(t.rows("SELECT title, mode, status FROM focus_sessions")).toEqual([{ title: "Stoichiometry problems", mode: "pomodoro50", status: "running" }]);
    expect(t.app().settings.focus.mode).toBe("pomodoro50");
    for (let i = 0; i < 12; i++) await advance(60_000);
    expect(document.querySelector('[role="timer"]')!.textContent).toBe("38:00");
    await click(button("Pause"));
    await settle();
    expect(byText(document.body, "Paused")).not.toBeNull();
    await click(button("Finish session"));
    await settle();
    expect(document.querySelector(".dialog")!.textContent).toContain("Session complete");
    expect(document.querySelector(".dialog")!.textContent).toContain("12 minutes of focus");
    // 1 for the minutes, 2 for the first session today, 5 for the first badge.
    expect(document.querySelector(".celebration-total")!.textContent).toBe(" +8");
    await click(button("Nice"));
    await settle();
    expect(document.querySelector(".page-header")!.textContent).toContain("8 bones saved up.");
  });

  it("buys the party hat with exactly 20 bones and wears it; a hover only previews", async () => {
    await db.execute("INSERT INTO rewards (amount, reason) VALUES (20, 'seed')");
    const t = await renderApp(db, <FocusPage />);
    const card = () => document.querySelector<HTMLElement>('[data-item="glasses"]')!;
    await click(byText(document.body, "Eyewear", "button"));
    await act(async () => card().dispatchEvent(new MouseEvent("mouseover", { bubbles: true })));
    expect(document.body.textContent).toContain("Trying on: Reading glasses");
    await act(async () => card().dispatchEvent(new MouseEvent("mouseout", { bubbles: true })));
    expect(t.app().settings.companion.face).toBeNull();

    await click(byText(document.body, "Hats", "button"));
    const hat = document.querySelector<HTMLElement>('[data-item="partyhat"] button')!;
    await click(hat);
    await advance(50);
    expect(document.body.textContent).toContain("Buy the party hat?");
    expect(document.body.textContent).toContain("20 bones. Moxel will start wearing it straight away.");
    await confirmDialog("Buy for 20");
    expect(t.rows("SELECT item_key FROM owned_items")).toEqual([{ item_key: "partyhat" }]);
    expect(t.app().settings.companion.head).toBe("partyhat");
    expect(toastTexts()).toContain("Moxel loves the party hat!");
    expect(document.querySelector('[data-item="partyhat"]')!.className).toContain("worn");
    expect(byText(document.body, "Take off", "button")).not.toBeNull();
  });

  it("adds to-dos to a new setup session and shows the bonus line", async () => {
    const t = await renderApp(db, <FocusPage />);
    for (const text of ["Read 3.1", "Questions 1–10"]) {
      await typeInto(document.querySelector('input[aria-label="New to-do"]'), text);
      await act(async () => document.querySelector('input[aria-label="New to-do"]')!.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
      await settle();
    }
    expect(t.rows("SELECT status FROM focus_sessions")).toEqual([{ status: "setup" }]);
    await click(document.querySelector('[aria-label="Mark “Read 3.1” done"]'));
    await settle();
    await click(document.querySelector('[aria-label="Mark “Questions 1–10” done"]'));
    await settle();
    expect(document.body.textContent).toContain("All done. That’s +3 bones when you finish the session.");
    expect(document.body.textContent).toContain("2 of 2");
  });

  it("keeps every typed set-up value when the first to-do creates the session, and starts with them", async () => {
    await db.execute("INSERT INTO courses (code, name, color) VALUES ('CHEM', 'Chemistry', '#5856C9')");
    const t = await renderApp(db, <FocusPage />);
    const titleField = () => document.querySelector<HTMLInputElement>('input[placeholder^="What are you studying?"]')!;
    const courseField = () => document.querySelector<HTMLSelectElement>(".focus-setup select")!;
    await typeInto(titleField(), "Titration lab");
    await typeInto(courseField(), "1");
    await click(button("Open"));
    await typeInto(document.querySelector('input[aria-label="New to-do"]'), "Balance equations");
    await act(async () => document.querySelector('input[aria-label="New to-do"]')!.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    await settle();
    expect(t.rows("SELECT title, course_id, mode, status FROM focus_sessions")).toEqual([{ title: "Titration lab", course_id: 1, mode: "open", status: "setup" }]);
    expect(titleField().value).toBe("Titration lab");
    expect(courseField().value).toBe("1");
    expect(document.body.textContent).toContain("Counts up until you finish.");
    expect(document.activeElement?.getAttribute("aria-label")).toBe("New to-do");
    await click(button("Start focusing"));
    await settle();
    expect(t.rows("SELECT title, course_id, mode, status FROM focus_sessions")).toEqual([{ title: "Titration lab", course_id: 1, mode: "open", status: "running" }]);
    expect(t.rows("SELECT text FROM focus_tasks")).toEqual([{ text: "Balance equations" }]);
  });

  it("ages the den's recent bones and changes the daily deal at midnight with no session running", async () => {
    const twoHoursAgo = new Date(FIXED_NOW.getTime() - 2 * 3_600_000).toISOString();
    await db.execute("INSERT INTO rewards (at, amount, reason) VALUES (?1, 5, 'Seeded')", [twoHoursAgo]);
    await renderApp(db, <FocusPage />);
    const den = () => document.querySelector(".focus-den")!.textContent;
    const deal = () => document.querySelector(".den-deal")!.textContent;
    const dealOf = (day: Date) => dailyDeal(todayString(day), new Set(), 1)!.item.name;
    const justPastMidnight = new Date(FIXED_NOW.getFullYear(), FIXED_NOW.getMonth(), FIXED_NOW.getDate() + 1, 0, 0, 30);
    expect(dealOf(justPastMidnight)).not.toBe(dealOf(FIXED_NOW));
    expect(den()).toContain("2 h ago");
    expect(deal()).toContain(dealOf(FIXED_NOW));
    await advance(3_600_000);
    expect(den()).toContain("3 h ago");
    await advance(justPastMidnight.getTime() - FIXED_NOW.getTime() - 3_600_000);
    expect(deal()).toContain(dealOf(justPastMidnight));
  });
});
