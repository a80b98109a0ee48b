import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { invalidate } from "../../data";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { addDays } from "../../lib/dates";
import { waitFor } from "../../test/render";
import { closeApp, FIXED_TODAY, openDatabase, renderApp, settle } from "../../test/testApp";
import { StreakCard, StreakChip } from "./StreakCard";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

/** Done study sessions of `minutes` on each of the `days` days before today. */
async function studied(days: number, minutes: number) {
  for (let i = 1; i <= days; i++) {
    await db.execute("INSERT INTO study_sessions (title, planned_date, status, actual_minutes) VALUES ('s', ?1, 'done', ?2)", [addDays(FIXED_TODAY, -i), minutes]);
  }
}

async function reviewsToday(n: number) {
  await db.execute("INSERT INTO flashcard_decks (title) VALUES ('d')");
  await db.execute("INSERT INTO flashcards (deck_id, front, back) VALUES (1, 'q', 'a')");
  for (let i = 0; i < n; i++) {
    await db.execute("INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days) VALUES (1, 3, 'review', ?1, 2)", [FIXED_TODAY]);
  }
}

const card = () => document.querySelector('[aria-label="Daily streak"]');
const chip = () => document.querySelector(".streak-chip");

describe("StreakCard", () => {
  it("without any study: no streak, a plain flame, and the line that starts one", async () => {
    await renderApp(db, <StreakCard />);
    await waitFor(() => card() !== null);
    expect(card()!.textContent).toContain("0-day streak");
    expect(card()!.textContent).toContain("Best 0 · 7 days in a row earns a saver");
    expect(card()!.textContent).toContain("Study 10 min or review 10 flashcards today to start a streak.");
    expect(document.querySelector(".streak-flame")!.getAttribute("data-tone")).toBe("plain");
    expect([...document.querySelectorAll(".streak-week li")].map((li) => li.getAttribute("title"))).toEqual([
      "2026-10-08: —",
      "2026-10-09: —",
      "2026-10-10: —",
      "2026-10-11: —",
      "2026-10-12: —",
      "2026-10-13: —",
      "2026-10-14: Today",
    ]);
    expect([...document.querySelectorAll(".streak-letter")].map((l) => l.textContent).join("")).toBe("TFSSMTW");
  });

  it("a running streak is warm until today counts; 9 reviews do not count, the 10th lights it", async () => {
    await studied(3, 30);
    await reviewsToday(9);
    await renderApp(db, <><StreakCard /><StreakChip /></>);
    await waitFor(() => card() !== null);
    expect(card()!.textContent).toContain("3-day streak");
    expect(card()!.textContent).toContain("saver in 4 days");
    expect(card()!.textContent).toContain("to keep it going.");
    expect(document.querySelector(".streak-flame")!.getAttribute("data-tone")).toBe("warm");
    expect(chip()!.getAttribute("title")).toBe("Study today to keep it going");

    await db.execute("INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days) VALUES (1, 3, 'review', ?1, 2)", [FIXED_TODAY]);
    await act(async () => invalidate("flashcard_reviews"));
    await waitFor(() => (card()!.textContent ?? "").includes("4-day streak"));
    expect(card()!.textContent).toContain("Today counts. Nice work!");
    expect(document.querySelector(".streak-flame")!.getAttribute("data-tone")).toBe("lit");
    expect(chip()!.textContent).toBe("4");
    expect(chip()!.classList.contains("accent")).toBe(true);
  });

  it("raising the minutes threshold re-evaluates the whole window", async () => {
    await studied(8, 20);
    const { app } = await renderApp(db, <StreakCard />);
    await waitFor(() => card() !== null);
    expect(card()!.textContent).toContain("8-day streak");
    expect(card()!.textContent).toContain("1 saver");
    await act(() => app().updateSettings("streak", { minMinutes: 25, minCards: 10 }));
    await waitFor(() => (card()!.textContent ?? "").includes("0-day streak"));
    await settle();
    expect(card()!.textContent).toContain("Study 25 min or review 10 flashcards today to start a streak.");
    expect(document.querySelectorAll('.streak-week li[data-status="missed"]').length).toBe(0);
  });

  it("the chip shows only while a streak runs", async () => {
    await renderApp(db, <StreakChip />);
    await settle();
    expect(chip()).toBeNull();
  });
});
