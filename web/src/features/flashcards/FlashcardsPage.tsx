// Flashcards: the home view (today's review, decks, options), a deck's cards, and a review session.
// Leaving a review always returns home.
import { useEffect, useState } from "react";
import { focusPageHeading } from "../../ui";
import { DeckView } from "./DeckView";
import { FlashcardsHome } from "./FlashcardsHome";
import { ReviewView } from "./ReviewView";
import "./flashcards.css";

export type FlashcardsView =
  | { name: "home" }
  | { name: "deck"; deckId: number }
  | { name: "review"; deckId: number | null; title: string | null };

export default function Flashcards() {
  const [view, setView] = useState<FlashcardsView>({ name: "home" });
  const home = () => setView({ name: "home" });
  // The button that switched the view ("Study now", a deck) went with the old view: the new view's
  // heading takes the focus, not the whole document.
  useEffect(() => focusPageHeading(), [view]);
  switch (view.name) {
    case "home":
      return <FlashcardsHome onOpenDeck={(deckId) => setView({ name: "deck", deckId })} onStudy={(deckId, title) => setView({ name: "review", deckId, title })} />;
    case "deck":
      return <DeckView deckId={view.deckId} onBack={home} onStudy={(title) => setView({ name: "review", deckId: view.deckId, title })} />;
    case "review":
      return <ReviewView deckId={view.deckId} title={view.title} onExit={home} />;
  }
}
