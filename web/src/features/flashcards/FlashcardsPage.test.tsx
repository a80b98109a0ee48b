import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { createDeck } from "../../data/entities";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { invalidate } from "../../data/versions";
import { advance, byText, click, key, waitFor } from "../../test/render";
import { closeApp, FIXED_NOW, openDatabase, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import Flashcards from "./FlashcardsPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const text = () => document.body.textContent ?? "";
const button = (label: string | RegExp) => byText(document.body, label, "button");
const today = () => document.querySelector('[aria-label="Today’s review"]')!.textContent ?? "";
const rows = (sql: string) => db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];

async function show() {
  const app = await renderApp(db, <Flashcards />);
  await settle();
  return app;
}

describe("Flashcards home", () => {
  it("starts empty and makes a deck through the dialog, then opens it", async () => {
    await show();
    expect(text()).toContain("No flashcards yet");
    expect(today()).toContain("No cards yet");
    expect(today()).toContain("Make a deck to get started.");
    expect((button("Study now") as HTMLButtonElement).disabled).toBe(true);

    await click(button("New deck"));
    await waitFor(() => document.querySelector('[role="dialog"]') !== null);
    const create = () => byText(document.querySelector('[role="dialog"]')!, "Create", "button") as HTMLButtonElement;
    expect(create().disabled).toBe(true);
    await typeInto(document.querySelector("#fc-deck-title"), "  Neurotransmitters ");
    await click(create());
    await waitFor(() => document.querySelector("h1")?.textContent === "Neurotransmitters");
    await settle();
    expect(text()).toContain("No cards in this deck");
    expect(rows("SELECT title, source, course_id FROM flashcard_decks")).toEqual([{ title: "Neurotransmitters", source: "manual", course_id: null }]);
  });

  it("shows the day's figures, deck chips and the allowance note", async () => {
    const a = await createDeck(null, "Bio", [{ front: "q1", back: "a1" }, { front: "q2", back: "a2" }, { front: "q3", back: "a3" }]);
    await createDeck(null, "Empty", []);
    db.raw.exec({ sql: "UPDATE flashcards SET phase = 'review', stability = 3, difficulty = 5, last_review = ?1, due_at = ?2 WHERE front = 'q1'", bind: ["2026-10-10T09:00:00.000Z", "2026-10-13T09:00:00.000Z"] });
    const { app } = await show();
    expect(today()).toContain("3 cards");
    expect(today()).toContain("1 to review · 2 new · about 1 min");
    const row = document.querySelector(`[data-deck="${a}"]`)!.textContent;
    expect(row).toContain("3 cards");
    expect(row).toContain("1 learned");
    expect(row).toContain("1 due");
    expect(row).toContain("2 new");

    // Today's allowance spent: nothing due, new cards waiting.
    db.raw.exec("UPDATE flashcards SET due_at = '2026-10-20T09:00:00.000Z' WHERE front = 'q1'");
    for (let i = 0; i < 5; i++) db.raw.exec(`INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days) VALUES (1, 3, 'new', '2026-10-14', 0.01)`);
    await act(() => app().updateSettings("flashcards", { ...app().settings.flashcards, newPerDay: 5 }));
    await waitFor(() => today().includes("All caught up"));
    expect(today()).toContain("You’ve started today’s 5 new cards. 2 more are waiting for tomorrow");
    expect(today()).toContain("Next card is due in 6 days. Reviewed 5 today.");
  });

  it("disables a deck's Study once today's new cards are used up and nothing is due", async () => {
    const a = await createDeck(null, "Bio", [{ front: "q1", back: "a1" }, { front: "q2", back: "a2" }]);
    await show();
    const study = () => byText(document.querySelector(`[data-deck="${a}"]`)!, "Study", "button") as HTMLButtonElement;
    expect(study().disabled).toBe(false);
    const perDay = 20;
    for (let i = 0; i < perDay; i++) db.raw.exec(`INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days) VALUES (1, 3, 'new', '2026-10-14', 0.01)`);
    await act(async () => invalidate("flashcard_reviews"));
    await settle();
    expect(study().disabled).toBe(true);
    expect((button("Study now") as HTMLButtonElement).disabled).toBe(true);
  });

  it("saves each option at once", async () => {
    await show();
    await typeInto(document.querySelector("#fc-new-per-day"), "50");
    await typeInto(document.querySelector("#fc-retention"), "0.95");
    await click(document.querySelector('[role="switch"][aria-label="Type answers"]'));
    await settle();
    expect(JSON.parse(rows("SELECT value FROM settings WHERE key = 'flashcards'")[0]!.value as string)).toEqual({ newPerDay: 50, retention: 0.95, typeAnswer: true });
  });

  it("deletes a deck after asking, and Undo restores it", async () => {
    await createDeck(null, "Chem", [{ front: "q", back: "a" }]);
    await show();
    await click(document.querySelector('[aria-label="Delete deck"]'));
    await waitFor(() => text().includes("Delete “Chem”?"));
    expect(text()).toContain("It moves to Recently deleted in Settings, with its review history.");
    await click(byText(document.querySelector('[role="dialog"]')!, "Delete", "button"));
    await waitFor(() => toastTexts().includes("Moved “Chem” to Recently deleted"));
    await waitFor(() => text().includes("No flashcards yet"));
    await click([...document.querySelectorAll<HTMLElement>(".toast button")].find((b) => b.textContent === "Undo")!);
    await waitFor(() => document.querySelector("[data-deck]") !== null);
    expect(rows("SELECT summary FROM activity ORDER BY id").map((r) => r.summary)).toEqual([
      "Made 1 flashcard: “Chem”",
      "Moved deck “Chem” to Recently deleted",
      "Restored “Chem”",
    ]);
  });
});

describe("the deck view", () => {
  it("adds a card with Ctrl+Enter, pastes a list, edits and deletes", async () => {
    const id = await createDeck(null, "Brain", []);
    await show();
    await click(byText(document.body, "Brain", "button"));
    await waitFor(() => text().includes("No cards in this deck"));

    const front = document.querySelector<HTMLTextAreaElement>("#fc-front")!;
    await typeInto(front, "What does the hippocampus do?");
    await typeInto(document.querySelector("#fc-back"), "Consolidation\nof memories");
    await key(front, { key: "Enter", ctrlKey: true });
    await waitFor(() => document.querySelectorAll(".card-row").length === 1);
    expect(front.value).toBe("");
    expect(document.activeElement).toBe(front);
    expect(document.querySelector(".card-status")!.textContent).toBe("New");

    await click(button("Paste a list"));
    const area = () => document.querySelector<HTMLTextAreaElement>(".paste-list")!;
    await waitFor(() => document.querySelector(".paste-list") !== null);
    await typeInto(area(), "Dopamine :: Reward\nX-ray\nMitochondria - Powerhouse");
    expect(text()).toContain("2 cards found.");
    await click(button("Add 2 cards"));
    await waitFor(() => toastTexts().includes("Added 2 cards"));
    await waitFor(() => document.querySelectorAll(".card-row").length === 3);
    expect(document.querySelector(".page-header")!.textContent).toContain("3 cards");

    await click(document.querySelectorAll('[aria-label="Edit card"]')[1]!);
    await waitFor(() => document.querySelector("#fc-edit-front") !== null);
    await typeInto(document.querySelector("#fc-edit-front"), "Dopamine (DA)");
    await click(button("Save"));
    await waitFor(() => text().includes("Dopamine (DA)"));
    await click(document.querySelectorAll('[aria-label="Delete card"]')[2]!);
    await waitFor(() => document.querySelectorAll(".card-row").length === 2);
    expect(rows(`SELECT front, back FROM flashcards WHERE deck_id = ${id} ORDER BY id`)).toEqual([
      { front: "What does the hippocampus do?", back: "Consolidation\nof memories" },
      { front: "Dopamine (DA)", back: "Reward" },
    ]);
  });
});

describe("a review session", () => {
  it("flips with Space, rates with the keys, requeues, and ends with the session's tally", async () => {
    await createDeck(null, "Bio", [{ front: "Axon?", back: "Carries signals" }, { front: "Soma?", back: "Cell body" }]);
    await show();
    await click(button("Study now"));
    await waitFor(() => text().includes("Axon?"));
    expect(document.querySelector(".review-meta")!.textContent).toBe("2 left · New card");
    expect(document.querySelector('[role="progressbar"]')!.getAttribute("aria-label")).toBe("0 of 2");
    expect(document.querySelector(".flip-card")!.getAttribute("aria-label")).toBe("Question");

    await key(document.body, { key: " " });
    await waitFor(() => document.querySelector('[aria-label="How well did you remember?"]') !== null);
    expect(document.querySelector(".flip-card")!.getAttribute("aria-label")).toBe("Answer");
    expect([...document.querySelectorAll(".rating-btn")].map((b) => [b.getAttribute("title"), b.textContent])).toEqual([
      ["Press 1", "Again1 min"],
      ["Press 2", "Hard6 min"],
      ["Press 3", "Good10 min"],
      ["Press 4", "Easy16 d"],
    ]);

    await advance(4000);
    await key(document.body, { key: "1" });
    // Again: back among the remaining cards at position min(1, 3), so after Soma.
    await waitFor(() => text().includes("Soma?"));
    expect(document.querySelector('[role="progressbar"]')!.getAttribute("aria-label")).toBe("1 of 3");
    expect(rows("SELECT rating, phase, duration_ms FROM flashcard_reviews")).toEqual([{ rating: 1, phase: "new", duration_ms: 4000 }]);

    await key(document.body, { key: "Enter" });
    await waitFor(() => document.querySelector(".rating-btn") !== null);
    await key(document.body, { key: "4" });
    await waitFor(() => document.querySelector(".review-meta")?.textContent === "1 left · Learning");
    await key(document.body, { key: " " });
    await waitFor(() => document.querySelector(".rating-btn") !== null);
    // Good on the first learning step: step 1 of the learning steps, due in 10 minutes, so once more.
    await key(document.body, { key: "Enter" });
    await waitFor(() => document.querySelector('[role="progressbar"]')?.getAttribute("aria-label") === "3 of 4");
    await key(document.body, { key: " " });
    await waitFor(() => document.querySelector(".rating-btn") !== null);
    await key(document.body, { key: "3" });
    await waitFor(() => text().includes("Session complete"));
    expect(text()).toContain("2 cards reviewed, 50% remembered on the first try. Each one is scheduled for just before you’d forget it.");
    expect(rows("SELECT front, phase FROM flashcards ORDER BY id")).toEqual([
      { front: "Axon?", phase: "review" },
      { front: "Soma?", phase: "review" },
    ]);
    await waitFor(() => document.querySelector('[aria-label="Daily streak"]') !== null);
    await click(button("Done"));
    await waitFor(() => text().includes("Today’s review"));
  });

  it("with typed answers, Enter in the field shows the answer with what was written", async () => {
    await createDeck(null, "Bio", [{ front: "Axon?", back: "Carries signals" }]);
    db.raw.exec(`INSERT INTO settings (key, value) VALUES ('flashcards', '{"typeAnswer":true}')`);
    await show();
    await click(button("Study now"));
    await waitFor(() => document.querySelector('[aria-label="Your answer"]') !== null);
    const field = document.querySelector<HTMLTextAreaElement>('[aria-label="Your answer"]')!;
    await advance(50);
    expect(document.activeElement).toBe(field);
    await typeInto(field, "sends signals");
    await key(field, { key: " " });
    expect(document.querySelector(".rating-btn")).toBeNull();
    await click(document.querySelector(".flip-card"));
    expect(document.querySelector(".rating-btn")).toBeNull();
    await key(field, { key: "Enter" });
    await waitFor(() => document.querySelector(".rating-btn") !== null);
    expect(text()).toContain("You wrote: sends signals");
  });

  it("a failed rating is toasted and the card stays", async () => {
    await createDeck(null, "Bio", [{ front: "Axon?", back: "Carries signals" }]);
    await show();
    await click(button("Study now"));
    await waitFor(() => text().includes("Axon?"));
    // The card vanishes underneath the session: its review cannot be stored.
    db.raw.exec("DELETE FROM flashcards");
    await key(document.body, { key: " " });
    await waitFor(() => document.querySelector(".rating-btn") !== null);
    await key(document.body, { key: "3" });
    await waitFor(() => toastTexts().length > 0);
    expect(toastTexts()[0]).toMatch(/FOREIGN KEY/i);
    expect(text()).toContain("Axon?");
    expect((document.querySelector(".rating-btn") as HTMLButtonElement).disabled).toBe(false);
  });

  it("loads a long queue's cards a batch at a time while the student goes through it", async () => {
    const cards = Array.from({ length: 45 }, (_, i) => ({ front: `Card ${i + 1}`, back: "x" }));
    await createDeck(null, "Long", cards);
    // All due, oldest first in order, so the queue keeps the deck's order.
    db.raw.exec("UPDATE flashcards SET phase = 'review', stability = 5, difficulty = 5, last_review = '2026-10-01T00:00:00.000Z', due_at = strftime('%Y-%m-%dT%H:%M:%fZ', '2026-10-10', '+' || id || ' minutes')");
    await show();
    await click(button("Study now"));
    for (let i = 1; i <= 42; i++) {
      await waitFor(() => document.querySelector(".front-text")?.textContent === `Card ${i}`, { what: `card ${i}` });
      await key(document.body, { key: " " });
      await waitFor(() => document.querySelector(".rating-btn") !== null);
      await key(document.body, { key: "4" });
    }
    await waitFor(() => document.querySelector(".review-meta")?.textContent?.startsWith("3 left") ?? false);
    expect(document.querySelector('[role="progressbar"]')!.getAttribute("aria-label")).toBe("42 of 45");
  });

  it("says there is nothing to review when the queue is empty", async () => {
    await createDeck(null, "Bio", [{ front: "Axon?", back: "Carries signals" }]);
    db.raw.exec("UPDATE flashcards SET phase = 'review', stability = 5, difficulty = 5, due_at = '2027-01-01T00:00:00.000Z'");
    await show();
    await click(byText(document.body, "Bio", "button"));
    await waitFor(() => document.querySelector(".card-row") !== null);
    await click(button("Study"));
    await waitFor(() => text().includes("Nothing to review right now"));
    expect(FIXED_NOW.getFullYear()).toBe(2026);
  });
});
