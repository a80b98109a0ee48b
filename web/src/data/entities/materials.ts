// Storage operations for materials: files, links and their descriptions. The stored files
// themselves belong to the native side (desktop) or the account's storage (web).
import { activityRow, buildUpdate, liveCourseFilter, ref, select, softDelete, transact, type SqlParam } from "..";
import { normalizeTags } from "../../engines/materials/tags";
import type { MaterialKind } from "../../engines/materials/library";
import { UPDATE_WHITELISTS } from "../rows";
import { containsPattern } from "./common";
import type { Material } from "./types";

export { normalizeTags };

export const MATERIAL_FIELDS = UPDATE_WHITELISTS.materials;
export type MaterialPatch = Partial<Pick<Material, (typeof MATERIAL_FIELDS)[number]>>;

export interface MaterialFilter {
  courseId?: number | null;
  kind?: MaterialKind | null;
  search?: string | null;
}

/** Live materials, newest first; the search looks in title, topic, tags and the original name. */
export function listMaterials(filter: MaterialFilter = {}): Promise<Material[]> {
  const where = ["m.deleted_at IS NULL", liveCourseFilter("m")];
  const params: SqlParam[] = [];
  const bind = (value: SqlParam) => {
    params.push(value);
    return `?${params.length}`;
  };
  if (filter.courseId !== undefined && filter.courseId !== null) where.push(`m.course_id = ${bind(filter.courseId)}`);
  if (filter.kind) where.push(`m.kind = ${bind(filter.kind)}`);
  const search = filter.search?.trim();
  if (search) {
    const p = bind(containsPattern(search));
    where.push(
      `(m.title LIKE ${p} ESCAPE '\\' OR m.topic LIKE ${p} ESCAPE '\\' OR m.tags LIKE ${p} ESCAPE '\\' OR m.original_name LIKE ${p} ESCAPE '\\')`,
    );
  }
  return select<Material>(`SELECT m.* FROM materials m WHERE ${where.join(" AND ")} ORDER BY m.created_at DESC, m.id DESC`, params);
}

export interface NewMaterial {
  courseId: number | null;
  assignmentId?: number | null;
  title: string;
  kind: MaterialKind;
  topic?: string;
  tags?: string;
  filePath?: string | null;
  originalName?: string | null;
  url?: string | null;
  sizeBytes?: number | null;
}

/** Resolves to the new material's id. */
export async function insertMaterial(m: NewMaterial): Promise<number> {
  const title = m.title.trim();
  const [inserted] = await transact(
    [
      {
        sql: `INSERT INTO materials (course_id, assignment_id, title, kind, topic, tags, file_path, original_name, url, size_bytes)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)`,
        params: [
          m.courseId ?? null,
          m.assignmentId ?? null,
          title,
          m.kind,
          m.topic ?? "",
          normalizeTags(m.tags ?? ""),
          m.filePath ?? null,
          m.originalName ?? null,
          m.url ?? null,
          m.sizeBytes ?? null,
        ],
      },
      activityRow("created", "materials", ref(0), `Added “${title}” to materials`, m.courseId ?? null),
    ],
    "materials",
  );
  return inserted!.lastInsertId;
}

export async function updateMaterial(id: number, patch: MaterialPatch): Promise<void> {
  const full: MaterialPatch = typeof patch.tags === "string" ? { ...patch, tags: normalizeTags(patch.tags) } : patch;
  await transact([buildUpdate("materials", id, full, MATERIAL_FIELDS)], "materials");
}

export async function deleteMaterial(material: Pick<Material, "id" | "title">): Promise<void> {
  await softDelete("materials", material.id, `Moved “${material.title}” to Recently deleted`);
}
