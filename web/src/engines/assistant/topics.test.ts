import { describe, expect, it } from "vitest";
import { accuracyByTopic, focusLabel, topicsToRevisit, weakTopics, type QuestionKey, type TopicAccuracy } from "./topics";

const q = (topic: string, answerIndex = 0): QuestionKey => ({ topic, answerIndex });

describe("accuracyByTopic", () => {
  it("scores each attempt against the current questions, weakest first, ties by how often asked", () => {
    const questions = new Map<number, QuestionKey[]>([
      [1, [q("Synapses", 1), q(" "), q("Memory", 2)]],
      [2, [q("Memory", 0), q("Cells", 3)]],
    ]);
    const list = accuracyByTopic(
      [
        { quizId: 1, courseId: 7, answers: "[1, 0, 0]" },
        { quizId: 2, courseId: 8, answers: [0, 1] },
        { quizId: 1, courseId: 7, answers: "not json" },
        // a quiz that lost its questions counts for nothing
        { quizId: 3, courseId: 9, answers: "[0]" },
      ],
      questions,
    );
    expect(list.map((t) => [t.topic, t.correct, t.total, t.courseId])).toEqual([
      ["Cells", 0, 1, 8],
      ["Memory", 1, 3, 7],
      ["Synapses", 1, 2, 7],
      ["General", 1, 2, 7],
    ]);
  });

  it("puts the topic asked more often first among equal accuracies", () => {
    const questions = new Map([[1, [q("A"), q("B"), q("B")]]]);
    const list = accuracyByTopic([{ quizId: 1, courseId: null, answers: [1, 1, 1] }], questions);
    expect(list.map((t) => [t.topic, t.total])).toEqual([
      ["B", 2],
      ["A", 1],
    ]);
  });
});

const topic = (name: string, correct: number, total: number): TopicAccuracy => ({ topic: name, correct, total, courseId: null, accuracy: correct / total });

describe("weak topics and topics to revisit", () => {
  const list = [topic("T1", 0, 4), topic("T2", 1, 4), topic("T3", 2, 5), topic("T4", 3, 5), topic("T5", 13, 20), topic("T6", 2, 3), topic("T7", 7, 10), topic("T8", 3, 4), topic("T9", 4, 5)];

  it("offers the topics under 70 %, at most six; 3 of 5 (60 %) among them", () => {
    expect(weakTopics(list)).toEqual(["T1", "T2", "T3", "T4", "T5", "T6"]);
    expect(weakTopics([topic("ok", 7, 10)])).toEqual([]);
  });

  it.each([
    [["A"], "Focus on topics you’ve missed in quizzes (A)"],
    [["A", "B", "C"], "Focus on topics you’ve missed in quizzes (A, B, C)"],
    [["A", "B", "C", "D"], "Focus on topics you’ve missed in quizzes (A, B, C…)"],
  ])("labels the focus checkbox for %j", (topics, label) => {
    expect(focusLabel(topics)).toBe(label);
  });

  it("lists the first five under 80 %, red under 60 % and the 60 % topic in amber", () => {
    expect(topicsToRevisit(list)).toEqual([
      { topic: "T1", percent: 0, tone: "red" },
      { topic: "T2", percent: 25, tone: "red" },
      { topic: "T3", percent: 40, tone: "red" },
      { topic: "T4", percent: 60, tone: "amber" },
      { topic: "T5", percent: 65, tone: "amber" },
    ]);
    expect(topicsToRevisit([topic("T8", 3, 4), topic("T9", 4, 5)])).toEqual([{ topic: "T8", percent: 75, tone: "amber" }]);
  });
});
