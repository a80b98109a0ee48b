// Reading the model's reply. Replies are untrusted text: whatever does not have the expected shape is
// dropped item by item, and a reply with nothing usable is an error value, never an exception.

export type Parsed<T> = { ok: true; value: T } | { ok: false; error: string };

export const NOT_JSON = "The AI response wasn’t in the expected format. Nothing was saved.";
export const NO_CARDS = "The AI didn’t return any usable flashcards. Nothing was saved.";
export const NO_QUESTIONS = "The AI didn’t return any usable questions. Nothing was saved.";

/** The whole text as JSON, else the part from its first "{" to its last "}". */
export function parseJsonReply(text: string): Parsed<unknown> {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    // models sometimes wrap the object in a sentence
  }
  const start = text.indexOf("{");
  const end = text.lastIndexOf("}");
  if (start < 0 || end < start) return { ok: false, error: NOT_JSON };
  try {
    return { ok: true, value: JSON.parse(text.slice(start, end + 1)) };
  } catch {
    return { ok: false, error: NOT_JSON };
  }
}

export interface Card {
  front: string;
  back: string;
}

export interface QuizQuestionDraft {
  prompt: string;
  choices: string[];
  /** 0-based index into `choices`. */
  answerIndex: number;
  explanation: string;
  topic: string;
}

const field = (value: unknown, key: string): unknown =>
  value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>)[key] : undefined;

const listOf = (value: unknown, key: string): unknown[] => {
  const list = field(value, key);
  return Array.isArray(list) ? list : [];
};

const trimmedOr = (value: unknown, fallback: string): string => {
  const text = typeof value === "string" ? value.trim() : "";
  return text === "" ? fallback : text;
};

export function parseFlashcards(value: unknown): Parsed<{ title: string; cards: Card[] }> {
  const cards: Card[] = [];
  for (const item of listOf(value, "cards")) {
    const front = field(item, "front");
    const back = field(item, "back");
    if (typeof front !== "string" || typeof back !== "string") continue;
    if (front.trim() === "" || back.trim() === "") continue;
    cards.push({ front: front.trim(), back: back.trim() });
  }
  if (cards.length === 0) return { ok: false, error: NO_CARDS };
  return { ok: true, value: { title: trimmedOr(field(value, "title"), "Flashcards"), cards } };
}

export const MIN_CHOICES = 2;
export const MAX_CHOICES = 6;

function question(item: unknown): QuizQuestionDraft | null {
  const prompt = field(item, "prompt");
  const choices = field(item, "choices");
  const answer = field(item, "answer_index");
  // A question without words cannot be asked, whatever else it carries.
  if (typeof prompt !== "string" || prompt.trim() === "") return null;
  if (!Array.isArray(choices) || choices.length < MIN_CHOICES || choices.length > MAX_CHOICES) return null;
  if (!choices.every((c) => typeof c === "string" && c.trim() !== "")) return null;
  if (typeof answer !== "number" || !Number.isInteger(answer) || answer < 0 || answer >= choices.length) return null;
  return {
    prompt: prompt.trim(),
    choices: (choices as string[]).map((c) => c.trim()),
    answerIndex: answer,
    explanation: trimmedOr(field(item, "explanation"), ""),
    topic: trimmedOr(field(item, "topic"), ""),
  };
}

export function parseQuiz(value: unknown): Parsed<{ title: string; questions: QuizQuestionDraft[] }> {
  const questions = listOf(value, "questions")
    .map(question)
    .filter((q): q is QuizQuestionDraft => q !== null);
  if (questions.length === 0) return { ok: false, error: NO_QUESTIONS };
  return { ok: true, value: { title: trimmedOr(field(value, "title"), "Practice quiz"), questions } };
}
