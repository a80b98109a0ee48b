// The notes and files the Create tab can work from. Plain reads: the notes of a course (all notes for
// "Any course"), and its PDFs and text files that have a stored copy.
import { liveCourseFilter, select, type SqlParam } from "../../data";

export interface SourceNote {
  id: number;
  courseId: number | null;
  title: string;
  body: string;
}

export interface SourceFile {
  id: number;
  courseId: number | null;
  title: string;
  kind: "pdf" | "text";
  filePath: string;
}

export interface Sources {
  notes: SourceNote[];
  files: SourceFile[];
}

/** The tables the sources come from, for the query that reads them. */
export const SOURCE_KEYS = ["notes", "materials", "courses"] as const;

function courseCondition(alias: string, courseId: number | null, params: SqlParam[]): string {
  if (courseId === null) return "";
  params.push(courseId);
  return ` AND ${alias}.course_id = ?${params.length}`;
}

export async function listSources(courseId: number | null): Promise<Sources> {
  const noteParams: SqlParam[] = [];
  const fileParams: SqlParam[] = [];
  const [notes, files] = await Promise.all([
    select<SourceNote>(
      `SELECT n.id, n.course_id, n.title, n.body FROM notes n
       WHERE n.deleted_at IS NULL AND ${liveCourseFilter("n")}${courseCondition("n", courseId, noteParams)}
       ORDER BY n.updated_at DESC, n.id DESC`,
      noteParams,
    ),
    select<SourceFile>(
      `SELECT m.id, m.course_id, m.title, m.kind, m.file_path FROM materials m
       WHERE m.deleted_at IS NULL AND ${liveCourseFilter("m")} AND m.kind IN ('pdf', 'text')
         AND m.file_path IS NOT NULL AND m.file_path <> ''${courseCondition("m", courseId, fileParams)}
       ORDER BY m.created_at DESC, m.id DESC`,
      fileParams,
    ),
  ]);
  return { notes, files };
}
