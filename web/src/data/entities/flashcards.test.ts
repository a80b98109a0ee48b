import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { getDatabase, onTablesChanged, setDatabase, type DbAdapter } from "..";
import { createMemoryDatabase, type MemoryDatabase } from "../memoryDatabase";
import {
  addCard,
  createDeck,
  deleteCard,
  deleteCourse,
  deleteDeck,
  insertCourse,
  listCards,
  listDecks,
  newReviewedToday,
  restoreDeck,
  reviewCard,
  reviewQueue,
  reviewsByDay,
  reviewsByDayUpTo,
  reviewSummary,
  deckOverview,
  studyMinutesForStreak,
  updateCard,
} from ".";

const NOW = new Date("2026-10-14T09:00:00.000Z");
const TODAY = "2026-10-14";
const iso = (minutesFromNow: number) => new Date(NOW.getTime() + minutesFromNow * 60_000).toISOString();

let db: MemoryDatabase;
beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
});
afterEach(() => db.close());

function rows(sql: string): Record<string, unknown>[] {
  return db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];
}

/** A deck whose cards are given as [front, due in minutes from NOW] (null: a new card). */
async function deck(title: string, cards: [string, number | null][], courseId: number | null = null): Promise<number> {
  const id = await createDeck(courseId, title, cards.map(([front]) => ({ front, back: `${front} back` })));
  for (const [front, due] of cards) {
    if (due === null) continue;
    db.raw.exec({
      sql: "UPDATE flashcards SET phase = 'review', stability = 5, difficulty = 5, reps = 1, last_review = ?1, due_at = ?2 WHERE front = ?3",
      bind: [iso(-1440), iso(due), front],
    });
  }
  return id;
}

/** n reviews of new cards today, as if the student had already started some. */
function reviewedNewToday(n: number) {
  const card = rows("SELECT id FROM flashcards LIMIT 1")[0]!.id as number;
  for (let i = 0; i < n; i++) {
    db.raw.exec({
      sql: "INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days) VALUES (?1, 3, 'new', ?2, 0.007)",
      bind: [card, TODAY],
    });
  }
}

const fronts = (cards: { front: string }[]) => cards.map((c) => c.front);

describe("createDeck and the card operations", () => {
  it("makes the deck, its cards and one activity row in one transaction", async () => {
    const course = await insertCourse({ code: "BIO 1", name: "Bio", term: "", instructor: "", credits: null, color: "#123456" }, []);
    const seen: string[][] = [];
    const stop = onTablesChanged((keys) => seen.push(keys));
    const id = await createDeck(course, "  Neurons ", [{ front: " Axon ", back: " Carries signals " }, { front: "Dendrite", back: "Receives" }], "ai");
    stop();
    expect(rows("SELECT title, source, course_id FROM flashcard_decks")).toEqual([{ title: "Neurons", source: "ai", course_id: course }]);
    expect(rows("SELECT deck_id, front, back, phase FROM flashcards ORDER BY id")).toEqual([
      { deck_id: id, front: "Axon", back: "Carries signals", phase: "new" },
      { deck_id: id, front: "Dendrite", back: "Receives", phase: "new" },
    ]);
    expect(rows("SELECT kind, entity, entity_id, course_id, summary FROM activity WHERE entity = 'flashcard_decks'")).toEqual([
      { kind: "created", entity: "flashcard_decks", entity_id: id, course_id: course, summary: "Made 2 flashcards: “Neurons”" },
    ]);
    expect(seen).toEqual([["flashcard_decks", "flashcards", "activity"]]);
  });

  it.each([
    ["an empty deck writes no activity row", [], []],
    ["one card is counted in the singular", [{ front: "Axon", back: "Signals" }], [{ summary: "Made 1 flashcard: “Neuro”" }]],
  ])("%s", async (_case, cards, activity) => {
    await createDeck(null, "Neuro", cards);
    expect(rows("SELECT summary FROM activity")).toEqual(activity);
    expect(rows("SELECT title FROM flashcard_decks")).toEqual([{ title: "Neuro" }]);
  });

  it("nothing is stored when a card cannot be written", async () => {
    // A card whose text is not text at all fails the NOT NULL rule; the deck must not stay behind.
    const broken = { front: { trim: () => null } as unknown as string, back: "x" };
    await expect(createDeck(null, "Broken", [{ front: "ok", back: "ok" }, broken])).rejects.toBeTruthy();
    expect(rows("SELECT (SELECT COUNT(*) FROM flashcard_decks) AS decks, (SELECT COUNT(*) FROM flashcards) AS cards, (SELECT COUNT(*) FROM activity) AS activity")).toEqual([
      { decks: 0, cards: 0, activity: 0 },
    ]);
  });

  it("edits keep the schedule; deleting a card takes its reviews with it", async () => {
    const id = await deck("D", [["a", 30]]);
    const [card] = await listCards(id);
    await reviewCard(card!, 3, { retention: 0.9, now: NOW });
    const before = rows("SELECT phase, stability, difficulty, due_at FROM flashcards")[0];
    await updateCard(card!.id, "  new front ", " new back ");
    expect(rows("SELECT front, back, phase, stability, difficulty, due_at FROM flashcards")[0]).toEqual({ front: "new front", back: "new back", ...before });
    const extra = await addCard(id, " q ", " a ");
    expect(fronts(await listCards(id))).toEqual(["new front", "q"]);
    await deleteCard(card!.id);
    expect(rows("SELECT COUNT(*) AS n FROM flashcard_reviews")[0]!.n).toBe(0);
    expect((await listCards(id)).map((c) => c.id)).toEqual([extra]);
  });
});

describe("reviewCard", () => {
  it("writes the card's new state and one review row in one transaction", async () => {
    const id = await deck("D", [["a", null]]);
    const [card] = await listCards(id);
    const calls: string[] = [];
    const inner = getDatabase();
    const spy: DbAdapter = { ...inner, transaction: (s) => (calls.push(`${s.length} statements`), inner.transaction(s)) };
    setDatabase(spy);
    const s = await reviewCard(card!, 2, { retention: 0.9, durationMs: 4321.6, now: NOW });
    setDatabase(inner);
    expect(calls).toEqual(["2 statements"]);
    expect(rows("SELECT phase, step, stability, reps, lapses, last_review, due_at, interval_days FROM flashcards")).toEqual([
      { phase: "learning", step: 0, stability: 1.18385, reps: 1, lapses: 0, last_review: NOW.toISOString(), due_at: "2026-10-14T09:05:30.000Z", interval_days: 5.5 / 1440 },
    ]);
    expect(s.dueAt).toBe("2026-10-14T09:05:30.000Z");
    expect(rows("SELECT card_id, rating, phase, review_day, scheduled_days, duration_ms FROM flashcard_reviews")).toEqual([
      { card_id: card!.id, rating: 2, phase: "new", review_day: TODAY, scheduled_days: 5.5 / 1440, duration_ms: 4322 },
    ]);
  });

  it("a failed review writes neither the card nor a review row", async () => {
    const id = await deck("D", [["a", null]]);
    const [card] = await listCards(id);
    await expect(reviewCard({ ...card!, id: card!.id + 99 }, 3, { retention: 0.9, now: NOW })).rejects.toBeTruthy();
    expect(rows("SELECT reps FROM flashcards")).toEqual([{ reps: 0 }]);
    expect(rows("SELECT COUNT(*) AS n FROM flashcard_reviews")).toEqual([{ n: 0 }]);
  });
});

describe("reviewQueue", () => {
  it("interleaves the due cards by deck, earliest first, then the new cards", async () => {
    await deck("A", [["A2", -30], ["A1", -60], ["A3", -10], ["An", null], ["later", 30]]);
    await deck("B", [["B1", -20], ["Bn1", null], ["Bn2", null]]);
    expect(fronts(await reviewQueue({ newPerDay: 20, now: NOW }))).toEqual(["A1", "B1", "A2", "A3", "An", "Bn1", "Bn2"]);
    const b = (await listDecks(null, NOW)).find((d) => d.title === "B")!;
    expect(fronts(await reviewQueue({ deckId: b.id, newPerDay: 20, now: NOW }))).toEqual(["B1", "Bn1", "Bn2"]);
  });

  it.each([
    ["no new cards seen today", 20, 0, ["D1", "N1", "M1", "N2", "M2", "N3", "M3"]],
    // The allowance takes the oldest new cards first; only those are interleaved.
    ["part of the allowance used", 20, 17, ["D1", "N1", "N2", "N3"]],
    ["part of the allowance used, reaching a second deck", 20, 16, ["D1", "N1", "M1", "N2", "N3"]],
    ["the allowance used up", 20, 20, ["D1"]],
    ["a limit below today's count", 5, 12, ["D1"]],
  ])("new cards across decks, with %s", async (_name, perDay, seen, expected) => {
    await deck("N", [["N1", null], ["N2", null], ["N3", null], ["D1", -5]]);
    await deck("M", [["M1", null], ["M2", null], ["M3", null]]);
    reviewedNewToday(seen);
    expect(fronts(await reviewQueue({ newPerDay: perDay, now: NOW }))).toEqual(expected);
  });

  it("leaves out deleted decks and decks of deleted courses", async () => {
    const course = await insertCourse({ code: "X", name: "X", term: "", instructor: "", credits: null, color: "#123456" }, []);
    await deck("kept", [["k", -5]]);
    const gone = await deck("gone", [["g", -5]]);
    await deck("course gone", [["c", -5]], course);
    await deleteDeck({ id: gone, title: "gone" });
    await deleteCourse({ id: course, code: "X", name: "X" });
    expect(fronts(await reviewQueue({ newPerDay: 20, now: NOW }))).toEqual(["k"]);
    expect((await listDecks(null, NOW)).map((d) => d.title)).toEqual(["kept"]);
    await restoreDeck({ id: gone, title: "gone" });
    expect(fronts(await reviewQueue({ newPerDay: 20, now: NOW }))).toEqual(["k", "g"]);
    expect(rows("SELECT summary FROM activity WHERE entity = 'flashcard_decks' AND kind <> 'created'").map((r) => r.summary)).toEqual([
      "Moved deck “gone” to Recently deleted",
      "Restored “gone”",
    ]);
  });
});

describe("listDecks and reviewSummary", () => {
  it("count due, new and learned cards per deck, newest deck first", async () => {
    await deck("old", [["o1", -5], ["o2", 60], ["o3", null]]);
    db.raw.exec("UPDATE flashcard_decks SET created_at = '2026-01-01T00:00:00Z'");
    const course = await insertCourse({ code: "C", name: "C", term: "", instructor: "", credits: null, color: "#123456" }, []);
    await deck("new", [["n1", null]], course);
    db.raw.exec("UPDATE flashcards SET phase = 'learning' WHERE front = 'o1'");
    const decks = await listDecks(null, NOW);
    expect(decks.map((d) => [d.title, d.cardCount, d.dueCount, d.newCount, d.learnedCount])).toEqual([
      ["new", 1, 0, 1, 0],
      ["old", 3, 1, 1, 1],
    ]);
    expect((await listDecks(course, NOW)).map((d) => d.title)).toEqual(["new"]);
  });

  it("sums the day: due, today's new cards, the next due time and today's reviews", async () => {
    await deck("A", [["a1", -5], ["a2", 90], ["a3", 30], ["n1", null], ["n2", null], ["n3", null]]);
    reviewedNewToday(18);
    expect(await reviewSummary(20, NOW)).toEqual({ due: 1, newToday: 2, fresh: 3, total: 6, reviewedToday: 18, nextDue: iso(30) });
    expect(await newReviewedToday(TODAY)).toBe(18);
    expect((await reviewSummary(10, NOW)).newToday).toBe(0);
    expect((await reviewSummary(100, NOW)).newToday).toBe(3);
  });

  it("on an empty database everything is zero", async () => {
    expect(await reviewSummary(20, NOW)).toEqual({ due: 0, newToday: 0, fresh: 0, total: 0, reviewedToday: 0, nextDue: null });
    expect(await listDecks()).toEqual([]);
    expect(await deckOverview(20, NOW)).toEqual({ decks: [], summary: await reviewSummary(20, NOW), newReviewed: 0 });
  });

  it("read together, the decks and the summary are what listDecks and reviewSummary read, deleted decks and courses left out", async () => {
    await deck("A", [["a1", -5], ["a2", 90], ["a3", 30], ["n1", null], ["n2", null]]);
    await deck("B", [["b1", 10], ["b2", -60], ["m1", null]]);
    const gone = await deck("gone", [["g1", -5], ["g2", 5], ["g3", null]]);
    db.raw.exec({ sql: "UPDATE flashcard_decks SET deleted_at = '2026-10-13T00:00:00Z' WHERE id = ?1", bind: [gone] });
    const course = await insertCourse({ code: "X", name: "X", term: "", instructor: "", credits: null, color: "#123456" }, []);
    await deck("of a deleted course", [["x1", -5], ["x2", 1], ["x3", null]], course);
    db.raw.exec({ sql: "UPDATE courses SET deleted_at = '2026-10-13T00:00:00Z' WHERE id = ?1", bind: [course] });
    await deck("empty", []);
    reviewedNewToday(7);
    for (const perDay of [0, 8, 20]) {
      const overview = await deckOverview(perDay, NOW);
      expect(overview.decks).toEqual(await listDecks(null, NOW));
      expect(overview.summary).toEqual(await reviewSummary(perDay, NOW));
      expect(overview.newReviewed).toBe(await newReviewedToday(TODAY));
    }
    expect((await deckOverview(20, NOW)).summary).toEqual({ due: 2, newToday: 3, fresh: 3, total: 8, reviewedToday: 7, nextDue: iso(10) });
  });
});

describe("per-day figures for the streak", () => {
  it("counts reviews per local day within the range", async () => {
    await deck("D", [["a", null]]);
    const card = rows("SELECT id FROM flashcards")[0]!.id;
    for (const day of ["2026-10-10", "2026-10-12", "2026-10-12", "2026-10-15"]) {
      db.raw.exec({ sql: "INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days) VALUES (?1, 3, 'review', ?2, 3)", bind: [card as number, day] });
    }
    expect(await reviewsByDay("2026-10-11", "2026-10-14")).toEqual({ "2026-10-12": 2 });
  });

  it("counts reviews per day no further than the cap, for the days that had any, the range's ends included", async () => {
    await deck("D", [["a", null]]);
    const card = rows("SELECT id FROM flashcards")[0]!.id;
    const days = { "2026-09-30": 1, "2026-10-01": 3, "2026-10-02": 12, "2026-10-11": 10, "2026-10-14": 25, "2026-10-15": 4 };
    for (const [day, n] of Object.entries(days)) {
      for (let i = 0; i < n; i++) {
        db.raw.exec({ sql: "INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days) VALUES (?1, 3, 'review', ?2, 3)", bind: [card as number, day] });
      }
    }
    expect(await reviewsByDayUpTo("2026-10-01", "2026-10-14", 10)).toEqual({ "2026-10-01": 3, "2026-10-02": 10, "2026-10-11": 10, "2026-10-14": 10 });
    // Across a month's end, and with no threshold every day with a review still shows.
    expect(await reviewsByDayUpTo("2026-09-30", "2026-10-01", 0)).toEqual({ "2026-09-30": 1, "2026-10-01": 1 });
    // Up to the cap, the counts are the plain ones.
    const all = await reviewsByDay("2026-09-30", "2026-10-15");
    expect(await reviewsByDayUpTo("2026-09-30", "2026-10-15", 100)).toEqual(all);
  });

  it("adds done study minutes on their planned day, else the day they were completed", async () => {
    const insert = (title: string, planned: string | null, status: string, minutes: number | null, completed: string | null, deleted: string | null = null) =>
      db.raw.exec({
        sql: "INSERT INTO study_sessions (title, planned_date, status, actual_minutes, completed_at, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        bind: [title, planned, status, minutes, completed, deleted],
      });
    insert("a", "2026-10-12", "done", 25, "2026-10-13T10:00:00Z");
    insert("b", "2026-10-12", "done", 5, null);
    insert("c", null, "done", 40, "2026-10-13T12:00:00Z");
    insert("planned", "2026-10-13", "planned", 60, null);
    insert("zero", "2026-10-13", "done", 0, null);
    insert("deleted", "2026-10-13", "done", 60, null, "2026-10-13T00:00:00Z");
    insert("outside", "2026-09-01", "done", 60, null);
    expect(await studyMinutesForStreak("2026-10-01", "2026-10-14")).toEqual({ "2026-10-12": 30, "2026-10-13": 40 });
  });
});
