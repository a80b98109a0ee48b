// Storage operations for notes.
import { activityRow, buildUpdate, liveCourseFilter, ref, select, softDelete, transact, type SqlParam } from "..";
import { UPDATE_WHITELISTS } from "../rows";
import { containsPattern } from "./common";
import type { Note, NoteSummary } from "./types";

export const NOTE_FIELDS = UPDATE_WHITELISTS.notes;
export type NotePatch = Partial<Pick<Note, (typeof NOTE_FIELDS)[number]>>;

export const UNTITLED_NOTE = "Untitled note";

/**
 * Live notes, newest change first; of one course when given; matching the search in title or body.
 * Without their bodies: a list of years of notes would otherwise carry megabytes it never shows
 * (`getNote` reads the body of the one opened).
 */
export function listNotes(courseId: number | null | undefined, search = ""): Promise<NoteSummary[]> {
  const where = ["n.deleted_at IS NULL", liveCourseFilter("n")];
  const params: SqlParam[] = [];
  if (courseId !== undefined && courseId !== null) {
    params.push(courseId);
    where.push(`n.course_id = ?${params.length}`);
  }
  const text = search.trim();
  if (text) {
    params.push(containsPattern(text));
    const p = `?${params.length}`;
    where.push(`(n.title LIKE ${p} ESCAPE '\\' OR n.body LIKE ${p} ESCAPE '\\')`);
  }
  return select<NoteSummary>(
    `SELECT n.id, n.course_id, n.title, n.created_at, n.updated_at, n.deleted_at FROM notes n
      WHERE ${where.join(" AND ")} ORDER BY n.updated_at DESC, n.id DESC`,
    params,
  );
}

/** One live note with its body; null when it is gone. */
export async function getNote(id: number): Promise<Note | null> {
  const [note] = await select<Note>("SELECT n.* FROM notes n WHERE n.id = ?1 AND n.deleted_at IS NULL", [id]);
  return note ?? null;
}

/** A new note; a blank title becomes "Untitled note". Resolves to its id. */
export async function insertNote(courseId: number | null, title: string, body = ""): Promise<number> {
  const name = title.trim() || UNTITLED_NOTE;
  const [inserted] = await transact(
    [
      { sql: "INSERT INTO notes (course_id, title, body) VALUES (?1, ?2, ?3)", params: [courseId, name, body] },
      activityRow("created", "notes", ref(0), `Started a note “${name}”`, courseId),
    ],
    "notes",
  );
  return inserted!.lastInsertId;
}

export async function updateNote(id: number, patch: NotePatch): Promise<void> {
  await transact([buildUpdate("notes", id, patch, NOTE_FIELDS)], "notes");
}

export async function deleteNote(note: Pick<Note, "id" | "title">): Promise<void> {
  await softDelete("notes", note.id, `Moved note “${note.title}” to Recently deleted`);
}
