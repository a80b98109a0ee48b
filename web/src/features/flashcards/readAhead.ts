// The Flashcards page's first read (the decks and today's review), which a move to the page starts
// at the click, ahead of the page's render (app/pages).
import { startReadAhead, useReadAhead } from "../../data";
import { deckOverview, type DeckOverview } from "../../data/entities";

export const SUMMARY_KEYS = ["flashcard_decks", "flashcards", "flashcard_reviews", "courses"] as const;

export const readOverview = (newPerDay: number) => () => deckOverview(newPerDay);

export function readFlashcardsAhead(newPerDay: number): void {
  startReadAhead("flashcards", String(newPerDay), SUMMARY_KEYS, readOverview(newPerDay));
}

export const useOverviewAhead = (newPerDay: number) => useReadAhead<DeckOverview>("flashcards", String(newPerDay));
