// Which quote shows when. The day has six four-hour slots; every cycle of as many slots as there are
// quotes shows each quote once, in an order shuffled afresh per cycle. Pure: the moment comes in.
import { daysBetween, localDateString } from "../../lib/dates";

export const SLOT_HOURS = 4;
export const SLOTS_PER_DAY = 24 / SLOT_HOURS;
/** Slot 0 begins at local midnight of this date. */
export const QUOTE_EPOCH = "2026-01-01";

/** The slot of a local moment: whole calendar days since the epoch × 6 + the hour ÷ 4. Negative before 2026. */
export function quoteSlot(at: Date): number {
  // Counted on calendar dates, so a daylight-saving day of 23 or 25 hours is still one day.
  return daysBetween(QUOTE_EPOCH, localDateString(at)) * SLOTS_PER_DAY + Math.floor(at.getHours() / SLOT_HOURS);
}

/** The shuffled order of one cycle: Fisher–Yates driven by a 32-bit linear congruential generator. */
export function quoteOrder(cycle: number, n: number): number[] {
  const order = Array.from({ length: n }, (_, i) => i);
  // Math.imul and >>> 0 keep every step in exact unsigned 32-bit arithmetic; a plain product of
  // these factors would pass 2^53 and lose its low bits.
  let state = (Math.imul(cycle | 0, 2654435761 | 0) + 7) >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
  for (let t = n - 1; t >= 1; t--) {
    const j = Math.floor(next() * (t + 1));
    const swap = order[t]!;
    order[t] = order[j]!;
    order[j] = swap;
  }
  return order;
}

/** The list position shown in a slot, for a list of n quotes. */
export function quoteIndexForSlot(slot: number, n: number): number {
  const cycle = Math.floor(slot / n);
  const position = ((slot % n) + n) % n;
  return quoteOrder(cycle, n)[position]!;
}

/** The local moment the slot after `at`'s begins. */
export function nextSlotStart(at: Date): Date {
  const hour = (Math.floor(at.getHours() / SLOT_HOURS) + 1) * SLOT_HOURS;
  // The Date constructor rolls hour 24 into the next day's midnight.
  return new Date(at.getFullYear(), at.getMonth(), at.getDate(), hour, 0, 0, 0);
}
