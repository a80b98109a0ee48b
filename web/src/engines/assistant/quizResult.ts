// Scoring a finished quiz and the words of its result.

/** The number of chosen indexes equal to their question's answer index. */
export function scoreAnswers(answers: readonly (number | null)[], answerIndexes: readonly number[]): number {
  return answerIndexes.reduce((n, answer, i) => n + (answers[i] === answer ? 1 : 0), 0);
}

/** Rounded percent; a quiz without questions scores 0. */
export function scorePercent(score: number, total: number): number {
  return total > 0 ? Math.round((score * 100) / total) : 0;
}

export function resultLine(score: number, total: number): string {
  return `${score} of ${total} correct (${scorePercent(score, total)}%)`;
}

/** Judged on the percent the student sees, so "85%" never reads as merely solid. */
export function resultVerdict(score: number, total: number): string {
  const percent = scorePercent(score, total);
  if (percent >= 85) return "Excellent work.";
  if (percent >= 70) return "Solid. Review the ones you missed.";
  return "Worth another pass on the topics you missed — they’re now listed under Weak topics.";
}

export function resultMood(score: number, total: number): "happy" | "idle" {
  return scorePercent(score, total) >= 70 ? "happy" : "idle";
}

/** "{n} attempt(s), best {b}%" or "Not taken yet". */
export function attemptsLine(attempts: number, bestScore: number | null): string {
  if (attempts === 0) return "Not taken yet";
  const counted = `${attempts} ${attempts === 1 ? "attempt" : "attempts"}`;
  return bestScore === null ? counted : `${counted}, best ${Math.round(bestScore)}%`;
}

/** The letter of a choice button: A, B, C … */
export function choiceLetter(index: number): string {
  return String.fromCharCode(65 + index);
}
