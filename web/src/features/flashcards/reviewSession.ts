// A review session's queue and tallies. Pure: the screen hands in the cards as they load and each
// rating with the schedule the storage returned. The queue holds card ids; the cards themselves are
// loaded a little ahead of the one shown, so a session of thousands of cards starts at once.
import { AGAIN, REQUEUE_BELOW_DAYS, requeueIndex, type CardSchedule, type Rating } from "../../engines/fsrs";
import type { Flashcard } from "../../data/entities";

export interface ReviewSession {
  /** Ids of the cards still to show; the first is the current one. */
  queue: readonly number[];
  /** The cards loaded so far; a requeued card carries its new schedule. */
  cards: ReadonlyMap<number, Flashcard>;
  /** Cards shown in this session, requeued ones counted again. */
  total: number;
  /** Distinct cards rated. */
  reviewed: ReadonlySet<number>;
  /** Cards whose first rating in this session has been given. */
  firstTries: number;
  /** Of those, the ones not rated Again. */
  firstRemembered: number;
}

/** Cards loaded ahead of the current one before the next batch is asked for. */
export const LOAD_AHEAD = 10;
/** Cards asked for at a time. */
export const LOAD_BATCH = 40;

export function startSession(ids: readonly number[], loaded: readonly Flashcard[] = [], requested: readonly number[] = []): ReviewSession {
  const session: ReviewSession = { queue: [...ids], cards: new Map(), total: ids.length, reviewed: new Set(), firstTries: 0, firstRemembered: 0 };
  return withCards(session, requested, loaded);
}

/**
 * The session with a batch of cards loaded. Requested cards that did not come back were deleted
 * meanwhile: they leave the queue and the total.
 */
export function withCards(session: ReviewSession, requested: readonly number[], loaded: readonly Flashcard[]): ReviewSession {
  const cards = new Map(session.cards);
  for (const card of loaded) if (!cards.has(card.id)) cards.set(card.id, card);
  const gone = new Set(requested.filter((id) => !cards.has(id)));
  if (gone.size === 0) return { ...session, cards };
  const queue = session.queue.filter((id) => !gone.has(id));
  return { ...session, cards, queue, total: session.total - (session.queue.length - queue.length) };
}

/** The card shown now, or undefined while it loads (or when the session is over). */
export function currentCard(session: ReviewSession): Flashcard | undefined {
  const id = session.queue[0];
  return id === undefined ? undefined : session.cards.get(id);
}

/** The ids to load next, or none while enough cards ahead are loaded. */
export function idsToLoad(session: ReviewSession): number[] {
  const ahead = session.queue.slice(0, LOAD_AHEAD);
  if (ahead.every((id) => session.cards.has(id))) return [];
  const out: number[] = [];
  for (const id of session.queue) {
    if (out.length === LOAD_BATCH) break;
    if (!session.cards.has(id)) out.push(id);
  }
  return out;
}

export function doneCount(session: ReviewSession): number {
  return session.total - session.queue.length;
}

function withSchedule(card: Flashcard, s: CardSchedule): Flashcard {
  return {
    ...card,
    phase: s.phase,
    step: s.step,
    stability: s.stability,
    difficulty: s.difficulty,
    reps: s.reps,
    lapses: s.lapses,
    lastReview: s.lastReview,
    dueAt: s.dueAt,
    intervalDays: s.intervalDays,
  };
}

/** The session after the current card was rated and stored with schedule `s`. */
export function rateCurrent(session: ReviewSession, rating: Rating, s: CardSchedule): ReviewSession {
  const card = currentCard(session);
  if (!card) return session;
  const rest = session.queue.slice(1);
  const first = !session.reviewed.has(card.id);
  const reviewed = new Set(session.reviewed).add(card.id);
  let queue = rest;
  let total = session.total;
  let cards = session.cards;
  if (s.intervalDays < REQUEUE_BELOW_DAYS) {
    const at = requeueIndex(rest.length, rating);
    queue = [...rest.slice(0, at), card.id, ...rest.slice(at)];
    cards = new Map(cards).set(card.id, withSchedule(card, s));
    total += 1;
  }
  return {
    queue,
    cards,
    total,
    reviewed,
    firstTries: session.firstTries + (first ? 1 : 0),
    firstRemembered: session.firstRemembered + (first && rating !== AGAIN ? 1 : 0),
  };
}
