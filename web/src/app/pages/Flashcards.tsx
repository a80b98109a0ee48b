export { default } from "../../features/flashcards/FlashcardsPage";
