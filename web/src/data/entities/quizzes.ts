// Storage operations for quizzes, their questions and attempts. Each write is one transaction with
// its activity row; per-topic accuracy is scored by the assistant's pure engine over two reads.
import { activityRow, activityText, liveCourseFilter, ref, select, softDelete, transact, type SqlParam } from "..";
import { accuracyByTopic, type AttemptAnswers, type QuestionKey, type QuizQuestionDraft, type TopicAccuracy } from "../../engines/assistant";

export interface Quiz {
  id: number;
  courseId: number | null;
  title: string;
  source: "manual" | "ai";
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export interface QuizSummary extends Quiz {
  questionCount: number;
  /** The best attempt in percent (unrounded); null before the first attempt. */
  bestScore: number | null;
  attempts: number;
}

export interface QuizQuestion {
  id: number;
  quizId: number;
  prompt: string;
  choices: string[];
  answerIndex: number;
  explanation: string;
  topic: string;
  sortOrder: number;
}

type QuizRef = Pick<Quiz, "id" | "title" | "courseId">;

/** The live quizzes condition over alias `q`, with the course's when one is given. */
function liveQuizzes(courseId: number | null | undefined, params: SqlParam[]): string {
  let where = `q.deleted_at IS NULL AND ${liveCourseFilter("q")}`;
  if (courseId !== undefined && courseId !== null) {
    params.push(courseId);
    where += ` AND q.course_id = ?${params.length}`;
  }
  return where;
}

export function listQuizzes(courseId?: number | null): Promise<QuizSummary[]> {
  const params: SqlParam[] = [];
  // Counted per quiz in one pass over each table, rather than once per quiz row.
  return select<QuizSummary>(
    `SELECT q.*, COALESCE(x.n, 0) AS question_count, t.best AS best_score, COALESCE(t.n, 0) AS attempts
     FROM quizzes q
     LEFT JOIN (SELECT quiz_id, COUNT(*) AS n FROM quiz_questions GROUP BY quiz_id) x ON x.quiz_id = q.id
     LEFT JOIN (SELECT quiz_id, COUNT(*) AS n, MAX(CASE WHEN total > 0 THEN score * 100.0 / total END) AS best
                FROM quiz_attempts GROUP BY quiz_id) t ON t.quiz_id = q.id
     WHERE ${liveQuizzes(courseId, params)}
     ORDER BY q.created_at DESC, q.id DESC`,
    params,
  );
}

/** A stored choices list: a JSON array becomes its texts; anything else an empty list. */
export function parseChoices(value: unknown): string[] {
  if (typeof value !== "string") return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? parsed.map((c) => (typeof c === "string" ? c : String(c))) : [];
  } catch {
    return [];
  }
}

export async function listQuizQuestions(quizId: number): Promise<QuizQuestion[]> {
  const rows = await select<Omit<QuizQuestion, "choices"> & { choices: unknown }>(
    "SELECT * FROM quiz_questions WHERE quiz_id = ?1 ORDER BY sort_order, id",
    [quizId],
  );
  return rows.map((row) => ({ ...row, choices: parseChoices(row.choices) }));
}

export async function insertQuiz(
  courseId: number | null,
  title: string,
  questions: readonly QuizQuestionDraft[],
  source: "manual" | "ai",
): Promise<number> {
  const name = title.trim();
  const [inserted] = await transact(
    [
      { sql: "INSERT INTO quizzes (course_id, title, source) VALUES (?1, ?2, ?3)", params: [courseId, name, source] },
      ...questions.map((q, index) => ({
        sql: `INSERT INTO quiz_questions (quiz_id, prompt, choices, answer_index, explanation, topic, sort_order)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)`,
        params: [ref(0), q.prompt, JSON.stringify(q.choices), q.answerIndex, q.explanation, q.topic, index],
      })),
      activityRow("created", "quizzes", ref(0), activityText.createdQuiz(questions.length, name), courseId),
    ],
    "quizzes",
    "quiz_questions",
  );
  return inserted!.lastInsertId;
}

export async function recordAttempt(quiz: QuizRef, answers: readonly (number | null)[], score: number, total: number): Promise<void> {
  await transact(
    [
      {
        sql: "INSERT INTO quiz_attempts (quiz_id, score, total, answers) VALUES (?1, ?2, ?3, ?4)",
        params: [quiz.id, score, total, JSON.stringify(answers)],
      },
      activityRow("quiz", "quizzes", quiz.id, activityText.quizScore(score, total, quiz.title), quiz.courseId),
    ],
    "quiz_attempts",
    "quizzes",
  );
}

export async function deleteQuiz(quiz: Pick<Quiz, "id" | "title">): Promise<void> {
  await softDelete("quizzes", quiz.id, activityText.deleted("quizzes", quiz.title));
}

/** Accuracy per topic over every attempt of a live quiz (of the course when given), weakest first. */
export async function topicAccuracy(courseId?: number | null): Promise<TopicAccuracy[]> {
  const attemptParams: SqlParam[] = [];
  const questionParams: SqlParam[] = [];
  const [attempts, questions] = await Promise.all([
    select<AttemptAnswers>(
      `SELECT t.quiz_id, t.answers, q.course_id FROM quiz_attempts t JOIN quizzes q ON q.id = t.quiz_id
       WHERE ${liveQuizzes(courseId, attemptParams)} ORDER BY t.completed_at, t.id`,
      attemptParams,
    ),
    select<QuestionKey & { quizId: number }>(
      `SELECT x.quiz_id, x.answer_index, x.topic FROM quiz_questions x JOIN quizzes q ON q.id = x.quiz_id
       WHERE ${liveQuizzes(courseId, questionParams)} ORDER BY x.quiz_id, x.sort_order, x.id`,
      questionParams,
    ),
  ]);
  const byQuiz = new Map<number, QuestionKey[]>();
  for (const q of questions) {
    const list = byQuiz.get(q.quizId) ?? [];
    list.push({ answerIndex: q.answerIndex, topic: q.topic ?? "" });
    byQuiz.set(q.quizId, list);
  }
  return accuracyByTopic(attempts, byQuiz);
}

export interface QuizResult {
  completedAt: string;
  score: number;
  total: number;
  title: string;
}

/** Every attempt of a quiz that is not deleted, oldest first. */
export function listQuizResults(): Promise<QuizResult[]> {
  return select<QuizResult>(
    `SELECT t.completed_at, t.score, t.total, q.title FROM quiz_attempts t JOIN quizzes q ON q.id = t.quiz_id
     WHERE q.deleted_at IS NULL ORDER BY t.completed_at, t.id`,
    [],
  );
}
