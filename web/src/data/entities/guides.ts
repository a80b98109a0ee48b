// Storage operations for saved study guides and explanations.
import { activityRow, activityText, liveCourseFilter, ref, select, softDelete, transact, type SqlParam } from "..";

export type GuideSourceKind = "note" | "material" | "text";

export interface StudyGuide {
  id: number;
  courseId: number | null;
  title: string;
  body: string;
  sourceKind: GuideSourceKind | null;
  sourceId: number | null;
  provider: string | null;
  model: string | null;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export interface NewGuide {
  courseId: number | null;
  title: string;
  body: string;
  sourceKind: GuideSourceKind | null;
  sourceId: number | null;
  provider: string | null;
  model: string | null;
}

export function listGuides(courseId?: number | null): Promise<StudyGuide[]> {
  const params: SqlParam[] = [];
  let where = `g.deleted_at IS NULL AND ${liveCourseFilter("g")}`;
  if (courseId !== undefined && courseId !== null) {
    params.push(courseId);
    where += " AND g.course_id = ?1";
  }
  return select<StudyGuide>(`SELECT g.* FROM study_guides g WHERE ${where} ORDER BY g.created_at DESC, g.id DESC`, params);
}

export async function insertGuide(guide: NewGuide): Promise<number> {
  const title = guide.title.trim();
  const [inserted] = await transact(
    [
      {
        sql: `INSERT INTO study_guides (course_id, title, body, source_kind, source_id, provider, model)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)`,
        params: [guide.courseId, title, guide.body, guide.sourceKind, guide.sourceId, guide.provider, guide.model],
      },
      activityRow("created", "study_guides", ref(0), activityText.createdGuide(title), guide.courseId),
    ],
    "study_guides",
  );
  return inserted!.lastInsertId;
}

export async function deleteGuide(guide: Pick<StudyGuide, "id" | "title">): Promise<void> {
  await softDelete("study_guides", guide.id, activityText.deleted("study_guides", guide.title));
}
