import { ComingSoon } from "../ComingSoon";

export default function Flashcards() {
  return <ComingSoon title="Flashcards" />;
}
