// The Flashcards page's first read (the decks and today's review), which a move to the page starts
// at the click, ahead of the page's render (app/pages).
import { aheadRead } from "../../data";
import { deckOverview } from "../../data/entities";

const SUMMARY_KEYS = ["flashcard_decks", "flashcards", "flashcard_reviews", "courses"] as const;

export const overview = aheadRead("flashcards", SUMMARY_KEYS, (newPerDay: number) => () => deckOverview(newPerDay));

export const readFlashcardsAhead = (newPerDay: number) => overview.start(newPerDay);
