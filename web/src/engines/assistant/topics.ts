// Accuracy per quiz topic over every attempt, and the two views of it the assistant offers: the weak
// topics a new request can focus on, and the topics to revisit. Pure: the rows come in read.

export interface AttemptAnswers {
  quizId: number;
  courseId: number | null;
  /** The chosen indexes in question order, as stored (JSON text) or parsed. */
  answers: unknown;
}

export interface QuestionKey {
  answerIndex: number;
  topic: string;
}

export interface TopicAccuracy {
  topic: string;
  correct: number;
  total: number;
  /** The course of the first attempt that met the topic. */
  courseId: number | null;
  /** correct ÷ total, 0 to 1. */
  accuracy: number;
}

export const GENERAL_TOPIC = "General";

/** A stored answers list: anything but a JSON array reads as no answers. */
export function parseAnswers(value: unknown): unknown[] {
  if (Array.isArray(value)) return value;
  if (typeof value !== "string") return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

/**
 * Every attempt is scored against its quiz's current questions, in order; a question with no topic
 * counts under "General". Weakest first; among equals, the topic asked most often first.
 */
export function accuracyByTopic(attempts: readonly AttemptAnswers[], questionsByQuiz: ReadonlyMap<number, readonly QuestionKey[]>): TopicAccuracy[] {
  const byTopic = new Map<string, TopicAccuracy>();
  for (const attempt of attempts) {
    const answers = parseAnswers(attempt.answers);
    const questions = questionsByQuiz.get(attempt.quizId) ?? [];
    questions.forEach((q, i) => {
      const topic = q.topic.trim() || GENERAL_TOPIC;
      let entry = byTopic.get(topic);
      if (!entry) {
        entry = { topic, correct: 0, total: 0, courseId: attempt.courseId, accuracy: 0 };
        byTopic.set(topic, entry);
      }
      entry.total += 1;
      if (answers[i] === q.answerIndex) entry.correct += 1;
    });
  }
  const list = [...byTopic.values()].map((t) => ({ ...t, accuracy: t.correct / t.total }));
  return list.sort((a, b) => a.accuracy - b.accuracy || b.total - a.total);
}

/** Below this accuracy a topic is offered as a focus for new material. */
export const WEAK_BELOW = 0.7;
export const MAX_WEAK_TOPICS = 6;

/** The weak topics, weakest first, at most six (the list comes sorted). */
export function weakTopics(list: readonly TopicAccuracy[]): string[] {
  return list
    .filter((t) => t.accuracy < WEAK_BELOW)
    .slice(0, MAX_WEAK_TOPICS)
    .map((t) => t.topic);
}

/** The focus checkbox's label. */
export function focusLabel(topics: readonly string[]): string {
  const shown = topics.slice(0, 3).join(", ") + (topics.length > 3 ? "…" : "");
  return `Focus on topics you’ve missed in quizzes (${shown})`;
}

export const REVISIT_BELOW = 0.8;
export const MAX_REVISIT = 5;

export interface RevisitTopic {
  topic: string;
  /** Rounded percent. */
  percent: number;
  tone: "red" | "amber";
}

/** "Topics to revisit": the first five under 80 %, red under 60 %, amber otherwise. */
export function topicsToRevisit(list: readonly TopicAccuracy[]): RevisitTopic[] {
  return list
    .filter((t) => t.accuracy < REVISIT_BELOW)
    .slice(0, MAX_REVISIT)
    .map((t) => ({ topic: t.topic, percent: Math.round(t.accuracy * 100), tone: t.accuracy < 0.6 ? "red" : "amber" }));
}
