import { describe, expect, it } from "vitest";
import { attemptsLine, resultLine, resultMood, resultVerdict, scoreAnswers } from "./quizResult";
import { blankQuestion, normaliseWritten, questionCounts, saveLabel, type WrittenQuestion } from "./quizWriter";

describe("quiz results", () => {
  it("counts the answers equal to the answer index", () => {
    expect(scoreAnswers([1, 0, null, 3], [1, 2, 0, 3])).toBe(2);
  });

  it.each([
    [17, 20, "17 of 20 correct (85%)", "Excellent work.", "happy"],
    [169, 200, "169 of 200 correct (85%)", "Excellent work.", "happy"],
    [7, 10, "7 of 10 correct (70%)", "Solid. Review the ones you missed.", "happy"],
    [2, 3, "2 of 3 correct (67%)", "Worth another pass on the topics you missed — they’re now listed under Weak topics.", "idle"],
    [0, 4, "0 of 4 correct (0%)", "Worth another pass on the topics you missed — they’re now listed under Weak topics.", "idle"],
  ])("%d of %d", (score, total, line, verdict, mood) => {
    expect([resultLine(score, total), resultVerdict(score, total), resultMood(score, total)]).toEqual([line, verdict, mood]);
  });

  it.each<[number, number | null, string]>([
    [0, null, "Not taken yet"],
    [1, 66.666, "1 attempt, best 67%"],
    [3, 100, "3 attempts, best 100%"],
  ])("%d attempts, best %s", (n, best, text) => {
    expect(attemptsLine(n, best)).toBe(text);
  });
});

describe("QuizWriter's questions", () => {
  const written = (change: Partial<WrittenQuestion>): WrittenQuestion => ({ ...blankQuestion(), prompt: "Q", ...change });

  it("saves blank A, filled B and C, blank D with C marked as two choices, answer index 1", () => {
    const q = written({ choices: ["", " Mitosis ", "Meiosis ", "  "], correct: 2, topic: " Cells ", explanation: " " });
    expect(normaliseWritten([q])).toEqual([{ prompt: "Q", choices: ["Mitosis", "Meiosis"], answerIndex: 1, explanation: "", topic: "Cells" }]);
  });

  it.each<[string, Partial<WrittenQuestion>, boolean]>([
    ["a blank prompt", { prompt: "  ", choices: ["a", "b", "", ""] }, false],
    ["one choice", { choices: ["a", "", "", ""] }, false],
    ["a blank marked choice", { choices: ["a", "b", "", ""], correct: 3 }, false],
    ["two choices with the first marked", { choices: ["a", "b", "", ""] }, true],
  ])("%s counts: %s", (_, change, counts) => {
    expect(questionCounts(written(change))).toBe(counts);
  });

  it("keeps only the counting questions and names the button by their number", () => {
    const list = [written({ choices: ["a", "b", "", ""] }), written({ prompt: "" }), written({ choices: ["x", "y", "z", "w"], correct: 3 })];
    expect(normaliseWritten(list).map((q) => q.answerIndex)).toEqual([0, 3]);
    expect([saveLabel(1), saveLabel(2)]).toEqual(["Save 1 question", "Save 2 questions"]);
  });
});
