// Storage operations for flashcard decks, cards and their reviews, and the per-day figures the
// streak reads. Due times are ISO UTC texts with milliseconds (as the scheduler writes them), so
// "due by now" is a text comparison with `new Date().toISOString()`.
import { activityRow, liveCourseFilter, NOW_SQL, one, ref, restoreDeleted, select, softDelete, transact, type Statement } from "..";
import { newAllowance, roundRobin, scheduleCard, type CardSchedule, type Rating } from "../../engines/fsrs";
import { todayString } from "../../lib/dates";
import { activityText } from "../activity";
import { studyMinutesByDay } from "./study";
import type { DeckSource, DeckSummary, Flashcard, FlashcardDeck, ReviewSummary } from "./types";

const DECK_KEYS = ["flashcard_decks", "flashcards"] as const;

/** Decks that are not deleted and whose course (if any) is not deleted. */
const LIVE_DECK = `d.deleted_at IS NULL AND ${liveCourseFilter("d")}`;

/**
 * A card past the new phase whose time has come. A reviewed card without a due time (possible only
 * in data from the first scheduler) counts as due, or it would never come back.
 */
const isDue = (nowParam: string) => `(f.phase <> 'new' AND (f.due_at IS NULL OR f.due_at <= ${nowParam}))`;

const nowIso = (now: Date) => now.toISOString();

export interface NewCard {
  front: string;
  back: string;
}

/**
 * Live decks, optionally of one course, newest first, with their card counts at `now`. The counts
 * come from one pass over the cards table: walking the deck index instead would fetch every card
 * row out of order, several times slower on a large collection.
 */
export async function listDecks(courseId?: number | null, now: Date = new Date()): Promise<DeckSummary[]> {
  return withoutNextDue(await deckRows(courseId, now));
}

function withoutNextDue(rows: readonly (DeckSummary & { nextDue: string | null })[]): DeckSummary[] {
  return rows.map(({ nextDue: _, ...deck }) => deck);
}

/** The deck list's rows, each with the earliest due time after `now` among its cards. */
function deckRows(courseId: number | null | undefined, now: Date): Promise<(DeckSummary & { nextDue: string | null })[]> {
  const byCourse = courseId === undefined || courseId === null ? "" : " AND d.course_id = ?2";
  return select<DeckSummary & { nextDue: string | null }>(
    `SELECT d.*,
            COALESCE(c.card_count, 0) AS card_count,
            COALESCE(c.due_count, 0) AS due_count,
            COALESCE(c.new_count, 0) AS new_count,
            COALESCE(c.learned_count, 0) AS learned_count,
            c.next_due
       FROM flashcard_decks d
       LEFT JOIN (SELECT f.deck_id,
                         COUNT(*) AS card_count,
                         SUM(${isDue("?1")}) AS due_count,
                         SUM(f.phase = 'new') AS new_count,
                         SUM(f.phase = 'review') AS learned_count,
                         MIN(CASE WHEN f.phase <> 'new' AND f.due_at > ?1 THEN f.due_at END) AS next_due
                    FROM flashcards f NOT INDEXED
                   GROUP BY f.deck_id) c ON c.deck_id = d.id
      WHERE ${LIVE_DECK}${byCourse}
      ORDER BY d.created_at DESC, d.id DESC`,
    byCourse ? [nowIso(now), courseId!] : [nowIso(now)],
  );
}

export interface DeckOverview {
  decks: DeckSummary[];
  summary: ReviewSummary;
  /** Reviews today of cards that were new (`newReviewedToday`). */
  newReviewed: number;
}

/**
 * The Flashcards page's figures at once: the live decks with their counts, and the day's review
 * summary, which is their sum. Read apart, the list and the summary each walked every card (on
 * 20,000 cards about as long as each other, one after the other on the one connection).
 */
export async function deckOverview(newPerDay: number, now: Date = new Date()): Promise<DeckOverview> {
  const [rows, today] = await Promise.all([
    deckRows(null, now),
    one<{ reviewed: number; fresh: number }>(
      `SELECT (SELECT COUNT(*) FROM flashcard_reviews WHERE review_day = ?1) AS reviewed,
              (SELECT COUNT(*) FROM flashcard_reviews WHERE review_day = ?1 AND phase = 'new') AS fresh`,
      [todayString(now)],
    ),
  ]);
  const decks = withoutNextDue(rows);
  const newReviewed = today?.fresh ?? 0;
  return { decks, summary: summaryOfDecks(rows, newPerDay, today?.reviewed ?? 0, newReviewed), newReviewed };
}

/** The review summary of the live decks' counts (what `reviewSummary` reads in one pass over the cards). */
export function summaryOfDecks(
  decks: readonly (Pick<DeckSummary, "cardCount" | "dueCount" | "newCount"> & { nextDue: string | null })[],
  newPerDay: number,
  reviewedToday: number,
  newReviewed: number,
): ReviewSummary {
  let due = 0;
  let fresh = 0;
  let total = 0;
  let nextDue: string | null = null;
  for (const d of decks) {
    due += d.dueCount;
    fresh += d.newCount;
    total += d.cardCount;
    if (d.nextDue !== null && (nextDue === null || d.nextDue < nextDue)) nextDue = d.nextDue;
  }
  return { due, newToday: Math.min(fresh, newAllowance(newPerDay, newReviewed)), fresh, total, reviewedToday, nextDue };
}

export function getDeck(id: number): Promise<FlashcardDeck | null> {
  return one<FlashcardDeck>("SELECT * FROM flashcard_decks WHERE id = ?1 AND deleted_at IS NULL", [id]);
}

export function listCards(deckId: number): Promise<Flashcard[]> {
  return select<Flashcard>("SELECT * FROM flashcards WHERE deck_id = ?1 ORDER BY id", [deckId]);
}

/** Reviews today of cards that were new: what today's new-card allowance has used. */
export async function newReviewedToday(today: string = todayString()): Promise<number> {
  const row = await one<{ n: number }>("SELECT COUNT(*) AS n FROM flashcard_reviews WHERE review_day = ?1 AND phase = 'new'", [today]);
  return row?.n ?? 0;
}

const QUEUE_FROM = "FROM flashcards f JOIN flashcard_decks d ON d.id = f.deck_id";

export interface QueueOptions {
  /** One deck, or every live deck when absent. */
  deckId?: number | null;
  newPerDay: number;
  now?: Date;
}

/**
 * The card ids of a review session, in order: the due cards (earliest first), then new cards up to
 * what today's allowance leaves (oldest first), each part interleaved by deck. Only ids and decks
 * travel, so a long queue is cheap to build; the cards themselves come with `cardsByIds`.
 */
export async function reviewQueueIds({ deckId = null, newPerDay, now = new Date() }: QueueOptions): Promise<number[]> {
  const oneDeck = deckId !== null;
  const [due, used] = await Promise.all([dueEntries(deckId, now), newReviewedToday(todayString(now))]);
  const allowance = newAllowance(newPerDay, used);
  const fresh =
    allowance === 0
      ? []
      : await select<QueueEntry>(
          `SELECT f.id, f.deck_id ${QUEUE_FROM} WHERE f.phase = 'new' AND ${oneDeck ? "f.deck_id = ?1" : LIVE_DECK} ORDER BY f.id LIMIT ${oneDeck ? "?2" : "?1"}`,
          oneDeck ? [deckId, allowance] : [allowance],
        );
  const byDeck = (c: QueueEntry) => c.deckId;
  return [...roundRobin(due, byDeck), ...roundRobin(fresh, byDeck)].map((c) => c.id);
}

interface QueueEntry {
  id: number;
  deckId: number;
}

/**
 * The due cards in due order (`isDue`, ordered by due time and id, a card without one first), as
 * two reads the due-time index serves: the cards without a due time, then the range up to `now`.
 * Asked as one condition, the OR leaves SQLite the choice of walking the whole index in order (and
 * fetching every card) or sorting; each half alone is an index search in the order wanted.
 */
async function dueEntries(deckId: number | null, now: Date): Promise<QueueEntry[]> {
  const scope = (p: string) => (deckId !== null ? `f.deck_id = ${p}` : LIVE_DECK);
  const [undated, dated] = await Promise.all([
    select<QueueEntry>(
      `SELECT f.id, f.deck_id ${QUEUE_FROM} WHERE f.phase <> 'new' AND f.due_at IS NULL AND ${scope("?1")} ORDER BY f.id`,
      deckId !== null ? [deckId] : [],
    ),
    select<QueueEntry>(
      `SELECT f.id, f.deck_id ${QUEUE_FROM} WHERE f.phase <> 'new' AND f.due_at <= ?1 AND ${scope("?2")} ORDER BY f.due_at, f.id`,
      deckId !== null ? [nowIso(now), deckId] : [nowIso(now)],
    ),
  ]);
  return [...undated, ...dated];
}

/** The cards with these ids, in the order given; ids of cards that no longer exist are skipped. */
export async function cardsByIds(ids: readonly number[]): Promise<Flashcard[]> {
  if (ids.length === 0) return [];
  const rows = await select<Flashcard>("SELECT * FROM flashcards WHERE id IN (SELECT value FROM json_each(?1))", [JSON.stringify(ids)]);
  const byId = new Map(rows.map((c) => [c.id, c]));
  return ids.map((id) => byId.get(id)).filter((c): c is Flashcard => c !== undefined);
}

/** The cards of a review session, in order (see `reviewQueueIds`). */
export async function reviewQueue(options: QueueOptions): Promise<Flashcard[]> {
  return cardsByIds(await reviewQueueIds(options));
}

interface SummaryRow {
  due: number;
  fresh: number;
  total: number;
  nextDue: string | null;
  reviewedToday: number;
  newReviewed: number;
}

/** The day's review at a glance, over live decks: one pass over the cards, two index counts of today's reviews. */
export async function reviewSummary(newPerDay: number, now: Date = new Date()): Promise<ReviewSummary> {
  const row = await one<SummaryRow>(
    `SELECT COALESCE(SUM(${isDue("?1")}), 0) AS due,
            COALESCE(SUM(f.phase = 'new'), 0) AS fresh,
            COUNT(*) AS total,
            MIN(CASE WHEN f.phase <> 'new' AND f.due_at > ?1 THEN f.due_at END) AS next_due,
            (SELECT COUNT(*) FROM flashcard_reviews WHERE review_day = ?2) AS reviewed_today,
            (SELECT COUNT(*) FROM flashcard_reviews WHERE review_day = ?2 AND phase = 'new') AS new_reviewed
       FROM flashcards f NOT INDEXED JOIN flashcard_decks d ON d.id = f.deck_id
      WHERE ${LIVE_DECK}`,
    [nowIso(now), todayString(now)],
  );
  const r = row ?? { due: 0, fresh: 0, total: 0, reviewedToday: 0, newReviewed: 0, nextDue: null };
  return {
    due: r.due,
    newToday: Math.min(r.fresh, newAllowance(newPerDay, r.newReviewed)),
    fresh: r.fresh,
    total: r.total,
    reviewedToday: r.reviewedToday,
    nextDue: r.nextDue,
  };
}

/** Local date → number of reviews, for the days from `from` to `to` inclusive. */
export async function reviewsByDay(from: string, to: string): Promise<Record<string, number>> {
  const rows = await select<{ day: string; n: number }>(
    "SELECT review_day AS day, COUNT(*) AS n FROM flashcard_reviews WHERE review_day BETWEEN ?1 AND ?2 GROUP BY review_day",
    [from, to],
  );
  return Object.fromEntries(rows.map((r) => [r.day, r.n]));
}

/**
 * Local date → number of reviews counted up to `cap`, for the days from `from` to `to` inclusive
 * that had any: what a threshold of at most `cap` reviews needs to know. Each day is looked up in
 * the day index and counted no further than the cap, where counting every review of a long history
 * (100,000 of them over the year the streak looks at) took longer than the rest of the page's reads.
 */
export async function reviewsByDayUpTo(from: string, to: string, cap: number): Promise<Record<string, number>> {
  const rows = await select<{ day: string; n: number }>(
    `WITH RECURSIVE days(day) AS (SELECT date(?1) UNION ALL SELECT date(day, '+1 day') FROM days WHERE day < date(?2))
     SELECT day, (SELECT COUNT(*) FROM (SELECT 1 FROM flashcard_reviews WHERE review_day = days.day LIMIT ?3)) AS n FROM days`,
    [from, to, Math.max(1, Math.ceil(cap))],
  );
  return Object.fromEntries(rows.filter((r) => r.n > 0).map((r) => [r.day, r.n]));
}

/**
 * Local date → minutes of study done, for the days from `from` to `to` inclusive. The streak counts
 * study by the same rule as every other reader, so it reads the study log's one query.
 */
export const studyMinutesForStreak = studyMinutesByDay;

function cardInsert(deckId: number | ReturnType<typeof ref>, card: NewCard): Statement {
  return { sql: "INSERT INTO flashcards (deck_id, front, back) VALUES (?1, ?2, ?3)", params: [deckId, card.front.trim(), card.back.trim()] };
}

/** A deck with its cards and an activity row, in one transaction; resolves to the deck's id. */
export async function createDeck(courseId: number | null, title: string, cards: readonly NewCard[], source: DeckSource = "manual"): Promise<number> {
  const name = title.trim();
  const [deck] = await transact(
    [
      { sql: "INSERT INTO flashcard_decks (course_id, title, source) VALUES (?1, ?2, ?3)", params: [courseId ?? null, name, source] },
      ...cards.map((c) => cardInsert(ref(0), c)),
      // An empty deck has made nothing yet: its cards, added one by one, are plain edits.
      cards.length > 0 ? activityRow("created", "flashcard_decks", ref(0), activityText.createdDeck(cards.length, name), courseId ?? null) : null,
    ],
    ...DECK_KEYS,
  );
  return deck!.lastInsertId;
}

export async function addCard(deckId: number, front: string, back: string): Promise<number> {
  const [card] = await transact([cardInsert(deckId, { front, back })], "flashcards", "flashcard_decks");
  return card!.lastInsertId;
}

/** New texts for a card; its schedule and review history stay. */
export async function updateCard(id: number, front: string, back: string): Promise<void> {
  await transact(
    [{ sql: `UPDATE flashcards SET front = ?1, back = ?2, updated_at = ${NOW_SQL} WHERE id = ?3`, params: [front.trim(), back.trim(), id] }],
    "flashcards",
  );
}

/** A hard delete. The card's reviews go with it (the schema cascades), so the streak re-reads too. */
export async function deleteCard(id: number): Promise<void> {
  await transact([{ sql: "DELETE FROM flashcards WHERE id = ?1", params: [id] }], "flashcards", "flashcard_decks", "flashcard_reviews");
}

export interface ReviewOptions {
  retention: number;
  /** From showing the card to rating it. */
  durationMs?: number | null;
  now?: Date;
}

/** Schedules the card for the rating and stores its new state with one review row, in one transaction. */
export async function reviewCard(
  card: Pick<Flashcard, "id" | "phase" | "stability" | "difficulty" | "step" | "reps" | "lapses" | "lastReview">,
  rating: Rating,
  { retention, durationMs = null, now = new Date() }: ReviewOptions,
): Promise<CardSchedule> {
  const s = scheduleCard(card, rating, now, retention);
  await transact(
    [
      {
        sql: `UPDATE flashcards SET phase = ?1, stability = ?2, difficulty = ?3, step = ?4, reps = ?5, lapses = ?6,
                     last_review = ?7, due_at = ?8, interval_days = ?9, updated_at = ${NOW_SQL}
               WHERE id = ?10`,
        params: [s.phase, s.stability, s.difficulty, s.step, s.reps, s.lapses, s.lastReview, s.dueAt, s.intervalDays, card.id],
      },
      {
        sql: `INSERT INTO flashcard_reviews (card_id, rating, phase, review_day, scheduled_days, duration_ms)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6)`,
        params: [card.id, rating, card.phase, todayString(now), s.intervalDays, durationMs === null ? null : Math.max(0, Math.round(durationMs))],
      },
    ],
    "flashcards",
    "flashcard_decks",
    "flashcard_reviews",
  );
  return s;
}

export async function deleteDeck(deck: Pick<FlashcardDeck, "id" | "title">): Promise<void> {
  await softDelete("flashcard_decks", deck.id, `Moved deck “${deck.title}” to Recently deleted`);
}

export async function restoreDeck(deck: Pick<FlashcardDeck, "id" | "title">): Promise<void> {
  await restoreDeleted("flashcard_decks", deck.id, `Restored “${deck.title}”`);
}
