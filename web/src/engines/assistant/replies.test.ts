import { describe, expect, it } from "vitest";
import { NO_CARDS, NO_QUESTIONS, NOT_JSON, parseFlashcards, parseJsonReply, parseQuiz } from "./replies";

describe("parseJsonReply", () => {
  it.each<[string, string, unknown]>([
    ["plain JSON", '{"a":1}', { a: 1 }],
    ["a sentence before and after", 'Here you go: {"a":{"b":2}} Hope it helps!', { a: { b: 2 } }],
    ["a fenced block", '```json\n{"a":[1,2]}\n```', { a: [1, 2] }],
  ])("reads %s", (_, text, value) => {
    expect(parseJsonReply(text)).toEqual({ ok: true, value });
  });

  it.each([["no braces", "Sorry, I cannot."], ["broken inside the braces", "x {a: 1} y"], ["a closing brace first", "} then {"]])(
    "refuses %s",
    (_, text) => {
      expect(parseJsonReply(text)).toEqual({ ok: false, error: NOT_JSON });
    },
  );
});

describe("parseFlashcards", () => {
  it("keeps the cards with two non-blank texts, trimmed", () => {
    const reply = {
      title: "  Cells ",
      cards: [{ front: " Q1 ", back: " A1 " }, { front: "", back: "A" }, { front: "Q", back: 3 }, "junk", { front: "Q2", back: "A2" }],
    };
    expect(parseFlashcards(reply)).toEqual({
      ok: true,
      value: { title: "Cells", cards: [{ front: "Q1", back: "A1" }, { front: "Q2", back: "A2" }] },
    });
  });

  it.each([[{ cards: [] }], [null], [[1, 2]], [{ title: "x", cards: "no" }]])("says so when nothing is usable (%j)", (reply) => {
    expect(parseFlashcards(reply)).toEqual({ ok: false, error: NO_CARDS });
  });

  it("names an untitled deck Flashcards", () => {
    const parsed = parseFlashcards({ title: "  ", cards: [{ front: "a", back: "b" }] });
    expect(parsed.ok && parsed.value.title).toBe("Flashcards");
  });
});

describe("parseQuiz", () => {
  const good = { prompt: " What? ", choices: [" a ", "b", "c", "d"], answer_index: 2, explanation: " Because. ", topic: " Cells " };
  it("drops questions with 7 choices, an answer out of range or a blank choice, and keeps the rest", () => {
    const reply = {
      title: "Quiz 1",
      questions: [
        good,
        { ...good, choices: ["1", "2", "3", "4", "5", "6", "7"], answer_index: 0 },
        { ...good, answer_index: 4 },
        { ...good, answer_index: 1.5 },
        { ...good, choices: ["a", " "] },
        { ...good, choices: ["only"] },
        { ...good, prompt: "  " },
        { ...good, choices: ["1", "2", "3", "4", "5", "6"], answer_index: 5, explanation: 7, topic: null },
      ],
    };
    expect(parseQuiz(reply)).toEqual({
      ok: true,
      value: {
        title: "Quiz 1",
        questions: [
          { prompt: "What?", choices: ["a", "b", "c", "d"], answerIndex: 2, explanation: "Because.", topic: "Cells" },
          { prompt: "What?", choices: ["1", "2", "3", "4", "5", "6"], answerIndex: 5, explanation: "", topic: "" },
        ],
      },
    });
  });

  it("says so when no question is usable, and titles an untitled quiz", () => {
    expect(parseQuiz({ questions: [{ ...good, answer_index: -1 }] })).toEqual({ ok: false, error: NO_QUESTIONS });
    const parsed = parseQuiz({ questions: [good] });
    expect(parsed.ok && parsed.value.title).toBe("Practice quiz");
  });
});
