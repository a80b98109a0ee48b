// The activity feed's kinds and sentences. Each row is written by `activityRow` inside the same
// transaction as the change it describes.
import { plural } from "../lib/plural";

export type ActivityKind =
  | "created"
  | "completed"
  | "graded"
  | "archived"
  | "unarchived"
  | "deleted"
  | "restored"
  | "purged"
  | "quiz"
  | "focus"
  | "shop"
  | "planned"
  | "studied";

export const ACTIVITY_KINDS: readonly ActivityKind[] = [
  "created",
  "completed",
  "graded",
  "archived",
  "unarchived",
  "deleted",
  "restored",
  "purged",
  "quiz",
  "focus",
  "shop",
  "planned",
  "studied",
];

/** A course's short label: its code, or its name when the code is empty. */
export function courseLabel(course: { code?: string | null; name?: string | null }): string {
  return course.code ? course.code : (course.name ?? "");
}

/** The tables whose rows are deleted softly, with the sentence of their deletion. */
export type SoftDeleteTable =
  | "courses"
  | "assignments"
  | "events"
  | "materials"
  | "notes"
  | "flashcard_decks"
  | "quizzes"
  | "study_guides"
  | "study_sessions";

export const activityText = {
  createdCourse: (course: { code?: string | null; name?: string | null }) => `Added ${courseLabel(course)}`,
  createdAssignment: (title: string) => `Added “${title}”`,
  createdEvent: (title: string) => `Added “${title}” to the calendar`,
  createdEventSeries: (n: number, title: string) => `Added ${n} “${title}” ${n === 1 ? "session" : "sessions"} to the calendar`,
  createdNote: (title: string) => `Started a note “${title || "Untitled note"}”`,
  createdMaterial: (title: string) => `Added “${title}” to materials`,
  createdDeck: (n: number, title: string) => `Made ${plural(n, "flashcard", "flashcards")}: “${title}”`,
  createdQuiz: (n: number, title: string) => `Made a ${n}-question quiz: “${title}”`,
  createdGuide: (title: string) => `Generated a study guide: “${title}”`,
  completedAssignment: (title: string) => `Finished “${title}”`,
  gradedAssignment: (title: string) => `Recorded a mark for “${title}”`,
  archivedCourse: (course: { code?: string | null; name?: string | null }) => `Archived ${courseLabel(course)}`,
  unarchivedCourse: (course: { code?: string | null; name?: string | null }) => `Restored ${courseLabel(course)}`,
  restored: (title: string) => `Restored “${title}”`,
  restoredCourse: (course: { code?: string | null; name?: string | null }) => `Restored ${courseLabel(course)}`,
  purged: (title: string) => `Permanently deleted “${title}”`,
  quizScore: (score: number, total: number, title: string) => `Scored ${score}/${total} on “${title}”`,
  focus: (minutes: number, title: string | null | undefined, bones: number) =>
    `Focused ${minutes} min on ${title || "a session"}` + (bones > 0 ? ` and earned ${plural(bones, "bone", "bones")}` : ""),
  shop: (itemName: string, price: number) => `Bought ${itemName} for ${price} bones`,
  studied: (title: string, minutes: number) => `Studied ${title} for ${minutes} min`,
  deleted: (table: SoftDeleteTable, label: string): string => {
    switch (table) {
      case "courses":
        return `Moved ${label} to Recently deleted`;
      case "notes":
        return `Moved note “${label}” to Recently deleted`;
      case "flashcard_decks":
        return `Moved deck “${label}” to Recently deleted`;
      case "quizzes":
        return `Moved quiz “${label}” to Recently deleted`;
      case "study_guides":
        return `Moved guide “${label}” to Recently deleted`;
      case "study_sessions":
        return `Removed study session “${label}”`;
      default:
        return `Moved “${label}” to Recently deleted`;
    }
  },
};
