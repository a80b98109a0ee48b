// The Flashcards page's figures and sentences, apart from the screens so that each rule has a table
// of cases.
import { nextDueText, predictedRecall, reviewMinutes } from "../../engines/fsrs";
import type { DeckSummary, Flashcard, ReviewSummary } from "../../data/entities";

import { plural } from "../../lib/plural";

export { plural };

export const cardsText = (n: number) => plural(n, "card", "cards");

/** The large figure of "Today’s review". */
export function todayFigure(summary: ReviewSummary | undefined): string {
  if (!summary) return "…";
  const n = summary.due + summary.newToday;
  if (n > 0) return cardsText(n);
  return summary.total > 0 ? "All caught up" : "No cards yet";
}

/** The line under it. */
export function todayLine(summary: ReviewSummary | undefined, now: Date): string {
  if (!summary) return "";
  const { due, newToday, reviewedToday, nextDue, total } = summary;
  if (due + newToday > 0) return `${due} to review · ${newToday} new · about ${reviewMinutes(due, newToday)} min`;
  if (nextDue) return `Next card is due ${nextDueText(nextDue, now)}. Reviewed ${reviewedToday} today.`;
  if (total > 0) return `Reviewed ${reviewedToday} today.`;
  return "Make a deck to get started.";
}

/** Shown when new cards wait but today's allowance is spent and nothing is due. */
export function allowanceNote(summary: ReviewSummary | undefined, newPerDay: number): string | null {
  if (!summary || summary.fresh === 0 || summary.newToday > 0 || summary.due > 0) return null;
  return `You’ve started today’s ${newPerDay} new cards. ${summary.fresh} more are waiting for tomorrow — learning a few each day sticks better than many at once.`;
}

export interface DeckChip {
  text: string;
  tone: "accent" | "green" | null;
}

export function deckChips(deck: Pick<DeckSummary, "cardCount" | "dueCount" | "newCount">): DeckChip[] {
  const chips: DeckChip[] = [];
  if (deck.dueCount > 0) chips.push({ text: `${deck.dueCount} due`, tone: "accent" });
  if (deck.newCount > 0) chips.push({ text: `${deck.newCount} new`, tone: null });
  if (chips.length === 0 && deck.cardCount > 0) chips.push({ text: "Up to date", tone: "green" });
  return chips;
}

/**
 * Whether a deck's Study button has anything to offer today. New cards count only as far as what is
 * left of today's allowance (the daily number less the new cards already started today, across all
 * decks): once that is used, a deck with nothing due would open on an empty review.
 */
export function deckStudyable(deck: Pick<DeckSummary, "dueCount" | "newCount">, newLeftToday: number): boolean {
  return deck.dueCount + Math.min(deck.newCount, newLeftToday) > 0;
}

type CardState = Pick<Flashcard, "phase" | "stability" | "lastReview" | "dueAt" | "lapses">;

/** A card's status in the deck's list, with its title (how often it was forgotten) when it has one. */
export function cardStatus(card: CardState, now: Date): { text: string; title: string | null } {
  const title = card.lapses > 0 ? `Forgotten ${card.lapses}×` : null;
  if (card.phase === "new") return { text: "New", title };
  if (card.phase !== "review") return { text: "Learning", title };
  const due = card.dueAt ? `due ${nextDueText(card.dueAt, now)}` : "";
  const recall = predictedRecall(card, now);
  const text = recall === null ? due : due ? `${Math.round(recall * 100)}% · ${due}` : `${Math.round(recall * 100)}%`;
  return { text, title };
}

/** What the review shows about the current card after "{remaining} left · ". */
export function cardKindText(card: CardState, now: Date): string {
  if (card.phase === "new") return "New card";
  if (card.phase === "review") {
    const recall = predictedRecall(card, now);
    return recall === null ? "Review" : `Review · ${Math.round(recall * 100)}% predicted recall`;
  }
  return "Learning";
}

export function sessionCompleteText(reviewed: number, firstTries: number, firstRemembered: number): string {
  const share = firstTries > 0 ? `, ${Math.round((firstRemembered / firstTries) * 100)}% remembered on the first try` : "";
  return `${plural(reviewed, "card reviewed", "cards reviewed")}${share}. Each one is scheduled for just before you’d forget it.`;
}

export const NEW_PER_DAY_OPTIONS = [5, 10, 15, 20, 30, 50, 100] as const;

export const RETENTION_OPTIONS: readonly { value: number; label: string }[] = [
  { value: 0.85, label: "85% · lighter" },
  { value: 0.9, label: "90% · recommended" },
  { value: 0.93, label: "93% · before exams" },
  { value: 0.95, label: "95% · heavy" },
];
