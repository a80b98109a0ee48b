// A review session's queue and tallies. Pure: the screen hands in each rating with the schedule the
// storage returned.
import { AGAIN, REQUEUE_BELOW_DAYS, requeueIndex, type CardSchedule, type Rating } from "../../engines/fsrs";
import type { Flashcard } from "../../data/entities";

export interface ReviewSession {
  /** The cards still to show; the first is the current one. */
  queue: Flashcard[];
  /** Cards shown in this session, requeued ones counted again. */
  total: number;
  /** Distinct cards rated. */
  reviewed: ReadonlySet<number>;
  /** Cards whose first rating in this session has been given. */
  firstTries: number;
  /** Of those, the ones not rated Again. */
  firstRemembered: number;
}

export function startSession(queue: readonly Flashcard[]): ReviewSession {
  return { queue: [...queue], total: queue.length, reviewed: new Set(), firstTries: 0, firstRemembered: 0 };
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
  const [card, ...rest] = session.queue;
  if (!card) return session;
  const first = !session.reviewed.has(card.id);
  const reviewed = new Set(session.reviewed).add(card.id);
  let queue = rest;
  let total = session.total;
  if (s.intervalDays < REQUEUE_BELOW_DAYS) {
    const at = requeueIndex(rest.length, rating);
    queue = [...rest.slice(0, at), withSchedule(card, s), ...rest.slice(at)];
    total += 1;
  }
  return {
    queue,
    total,
    reviewed,
    firstTries: session.firstTries + (first ? 1 : 0),
    firstRemembered: session.firstRemembered + (first && rating !== AGAIN ? 1 : 0),
  };
}
