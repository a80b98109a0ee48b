// The words of Recently deleted: labels of the ten kinds and the permanent-delete confirmation.

export const TRASH_LABELS = {
  courses: "Course",
  assignments: "Assignment",
  events: "Event",
  study_sessions: "Study session",
  notes: "Note",
  materials: "Material",
  flashcard_decks: "Flashcard deck",
  quizzes: "Quiz",
  study_guides: "Study guide",
  goals: "Goal",
} as const;

export type TrashTable = keyof typeof TRASH_LABELS;

/** The ten tables whose soft-deleted rows Recently deleted lists, in the order the query reads them. */
export const TRASH_TABLES = Object.keys(TRASH_LABELS) as TrashTable[];

export function isTrashTable(table: unknown): table is TrashTable {
  return typeof table === "string" && (TRASH_TABLES as readonly string[]).includes(table);
}

export interface PurgeTarget {
  table: string;
  title: string;
}

/** "“{title}”" for one item, "{n} items" for several. */
export function purgeName(items: readonly PurgeTarget[]): string {
  return items.length === 1 ? `“${items[0]!.title}”` : `${items.length} items`;
}

export interface PurgeConfirm {
  title: string;
  message: string;
  confirmLabel: string;
  destructive: true;
}

/**
 * The question before deleting for good. Only the desktop makes a safety backup first, so only the
 * desktop promises one.
 */
export function purgeConfirm(items: readonly PurgeTarget[], { safetyBackup }: { safetyBackup: boolean }): PurgeConfirm {
  let message = "This can’t be undone from Recently deleted.";
  if (items.some((i) => i.table === "courses")) {
    message += " Deleting a course also deletes its assignments, events, notes and grading.";
  }
  if (safetyBackup) message += " A safety backup is made first, so it can still be recovered by restoring that backup.";
  return { title: `Permanently delete ${purgeName(items)}?`, message, confirmLabel: "Delete permanently", destructive: true };
}

export const purgeDoneText = (items: readonly PurgeTarget[]) => `Deleted ${purgeName(items)}`;
export const purgeFailedText = (message: string) => `Nothing was deleted: ${message}`;
