// Ordering rules of a review session: the queue interleaves decks, and a card due again within the
// day comes back a few cards later in the same session.
import { AGAIN, type Rating } from "./fsrsScheduler";

/**
 * Interleaves items by group, groups in the order of their first item: the first item of every group,
 * then the second of every group, and so on. Within a group the input order is kept.
 */
export function roundRobin<T>(items: readonly T[], groupOf: (item: T) => unknown): T[] {
  const groups = new Map<unknown, T[]>();
  for (const item of items) {
    const key = groupOf(item);
    let group = groups.get(key);
    if (!group) groups.set(key, (group = []));
    group.push(item);
  }
  const lists = [...groups.values()];
  const out: T[] = [];
  for (let round = 0; out.length < items.length; round++) {
    for (const list of lists) if (round < list.length) out.push(list[round]!);
  }
  return out;
}

/** Cards that come back sooner than this (in days) are shown again in the same session. */
export const REQUEUE_BELOW_DAYS = 1;

/** Where a card due again today goes among the remaining cards (0-based): soon after a miss, later otherwise. */
export function requeueIndex(remaining: number, rating: Rating): number {
  return Math.min(remaining, rating === AGAIN ? 3 : 6);
}

/** How many new cards today still allows: never negative, whole. */
export function newAllowance(newPerDay: number, newReviewedToday: number): number {
  return Math.max(0, Math.floor(newPerDay - newReviewedToday));
}
