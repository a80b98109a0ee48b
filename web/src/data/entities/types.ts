// Row records of the course tables as the data layer hands them over (camelCase keys).
import type { MaterialKind } from "../../engines/materials/library";
import type { AssignmentKind } from "./labels";

export type AssignmentStatus = "todo" | "in_progress" | "done";

export interface Course {
  id: number;
  code: string;
  name: string;
  term: string;
  instructor: string;
  credits: number | null;
  color: string;
  syllabus: string;
  targetGrade: number | null;
  gradeRounding: number;
  ungradedPolicy: "exclude" | "zero";
  categoryMode: "points" | "mean";
  gradeScale: string | null;
  archived: number;
  sortOrder: number;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export interface GradeCategory {
  id: number;
  courseId: number;
  name: string;
  weight: number;
  dropLowest: number;
  sortOrder: number;
  createdAt: string;
  updatedAt: string;
}

export interface Assignment {
  id: number;
  courseId: number | null;
  categoryId: number | null;
  title: string;
  kind: AssignmentKind;
  dueDate: string | null;
  dueTime: string | null;
  priority: number;
  estimatedMinutes: number | null;
  status: AssignmentStatus;
  notes: string;
  completedAt: string | null;
  pointsEarned: number | null;
  pointsPossible: number | null;
  extraCredit: number;
  excluded: number;
  reminderMinutes: number | null;
  remindedAt: string | null;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export type EventKind = "class" | "exam" | "event" | "office_hours";

export interface CalendarEvent {
  id: number;
  courseId: number | null;
  title: string;
  kind: EventKind;
  startAt: string;
  endAt: string | null;
  allDay: number;
  location: string;
  notes: string;
  recurrence: string | null;
  externalSource: string | null;
  externalId: string | null;
  externalEtag: string | null;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export interface Note {
  id: number;
  courseId: number | null;
  title: string;
  body: string;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

/** A note as its list shows it: everything but the body. */
export type NoteSummary = Omit<Note, "body">;

export interface Material {
  id: number;
  courseId: number | null;
  assignmentId: number | null;
  title: string;
  kind: MaterialKind;
  topic: string;
  tags: string;
  /** The stored copy: a path in the Materials folder (desktop) or "cloud:" and its storage path (web). */
  filePath: string | null;
  originalName: string | null;
  url: string | null;
  sizeBytes: number | null;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export type DeckSource = "manual" | "ai";

export interface FlashcardDeck {
  id: number;
  courseId: number | null;
  title: string;
  source: DeckSource;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export interface DeckSummary extends FlashcardDeck {
  cardCount: number;
  /** Cards past the new phase whose due time has come. */
  dueCount: number;
  newCount: number;
  /** Cards in the review phase. */
  learnedCount: number;
}

export type FlashcardPhase = "new" | "learning" | "review" | "relearning";

export interface Flashcard {
  id: number;
  deckId: number;
  front: string;
  back: string;
  /** Left from the first scheduler; FSRS does not read it. */
  ease: number;
  intervalDays: number;
  reps: number;
  lapses: number;
  /** ISO UTC with milliseconds; null for new cards. */
  dueAt: string | null;
  createdAt: string;
  updatedAt: string;
  phase: FlashcardPhase;
  stability: number | null;
  difficulty: number | null;
  step: number;
  lastReview: string | null;
}

export interface ReviewSummary {
  /** Cards past the new phase that are due now, in live decks. */
  due: number;
  /** New cards today's allowance still lets in. */
  newToday: number;
  /** New cards in live decks. */
  fresh: number;
  /** Cards in live decks. */
  total: number;
  reviewedToday: number;
  /** The earliest due time after now, or null. */
  nextDue: string | null;
}
