// Reads for a course page's Overview and Study tabs over the planner, flashcard and quiz tables.
import { one, select } from "../../data";
import { utcNow } from "../../data/entities";

/** Actual minutes of the course's done study sessions dated within the range. */
export async function studiedMinutes(courseId: number, from: string, to: string): Promise<number> {
  const row = await one<{ minutes: number | null }>(
    `SELECT SUM(actual_minutes) AS minutes FROM study_sessions
     WHERE course_id = ?1 AND status = 'done' AND deleted_at IS NULL AND planned_date >= ?2 AND planned_date <= ?3`,
    [courseId, from, to],
  );
  return row?.minutes ?? 0;
}

export interface SessionRow {
  id: number;
  title: string;
  plannedDate: string;
  actualMinutes: number | null;
}

/** The last eight done sessions of the course dated within the range, newest first. */
export function recentSessions(courseId: number, from: string, to: string): Promise<SessionRow[]> {
  return select<SessionRow>(
    `SELECT id, title, planned_date, actual_minutes FROM study_sessions
     WHERE course_id = ?1 AND status = 'done' AND deleted_at IS NULL AND planned_date >= ?2 AND planned_date <= ?3
     ORDER BY planned_date DESC, id DESC LIMIT 8`,
    [courseId, from, to],
  );
}

export interface DeckRow {
  id: number;
  title: string;
  cards: number;
  due: number;
}

export function listCourseDecks(courseId: number, now: string = utcNow()): Promise<DeckRow[]> {
  return select<DeckRow>(
    `SELECT d.id, d.title,
            (SELECT COUNT(*) FROM flashcards c WHERE c.deck_id = d.id) AS cards,
            (SELECT COUNT(*) FROM flashcards c WHERE c.deck_id = d.id AND c.phase <> 'new' AND c.due_at IS NOT NULL AND c.due_at <= ?2) AS due
     FROM flashcard_decks d WHERE d.course_id = ?1 AND d.deleted_at IS NULL ORDER BY d.id`,
    [courseId, now],
  );
}

export interface QuizRow {
  id: number;
  title: string;
  questions: number;
  best: number | null;
}

export function listCourseQuizzes(courseId: number): Promise<QuizRow[]> {
  return select<QuizRow>(
    `SELECT q.id, q.title,
            (SELECT COUNT(*) FROM quiz_questions x WHERE x.quiz_id = q.id) AS questions,
            (SELECT MAX(ROUND(t.score * 100.0 / MAX(1, t.total))) FROM quiz_attempts t WHERE t.quiz_id = q.id) AS best
     FROM quizzes q WHERE q.course_id = ?1 AND q.deleted_at IS NULL ORDER BY q.id`,
    [courseId],
  );
}
