// The hand-written quiz: which questions count and what is saved of them.
import type { QuizQuestionDraft } from "./replies";

export const WRITER_CHOICES = 4;

export interface WrittenQuestion {
  prompt: string;
  topic: string;
  /** Always four, possibly blank. */
  choices: string[];
  /** The marked choice, 0-based among the four. */
  correct: number;
  explanation: string;
}

export function blankQuestion(): WrittenQuestion {
  return { prompt: "", topic: "", choices: Array.from({ length: WRITER_CHOICES }, () => ""), correct: 0, explanation: "" };
}

/** A question counts with a prompt, at least two choices and a marked choice that is not blank. */
export function questionCounts(q: WrittenQuestion): boolean {
  const filled = q.choices.filter((c) => c.trim() !== "").length;
  return q.prompt.trim() !== "" && filled >= 2 && (q.choices[q.correct] ?? "").trim() !== "";
}

/**
 * The counting questions as stored: blank choices dropped, the rest trimmed, and the answer index
 * moved to where the marked choice ends up.
 */
export function normaliseWritten(questions: readonly WrittenQuestion[]): QuizQuestionDraft[] {
  return questions.filter(questionCounts).map((q) => {
    const kept: string[] = [];
    let answerIndex = 0;
    q.choices.forEach((choice, i) => {
      if (choice.trim() === "") return;
      if (i === q.correct) answerIndex = kept.length;
      kept.push(choice.trim());
    });
    return { prompt: q.prompt.trim(), choices: kept, answerIndex, explanation: q.explanation.trim(), topic: q.topic.trim() };
  });
}

export function saveLabel(count: number): string {
  return `Save ${count} ${count === 1 ? "question" : "questions"}`;
}
