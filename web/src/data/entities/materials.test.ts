import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { restoreDeleted, setDatabase } from "..";
import { createMemoryDatabase, type MemoryDatabase } from "../memoryDatabase";
import {
  deleteCourse,
  deleteMaterial,
  deleteNote,
  insertCourse,
  insertMaterial,
  getNote,
  insertNote,
  listMaterials,
  listNotes,
  updateMaterial,
  updateNote,
} from ".";

let db: MemoryDatabase;

beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
});

afterEach(() => db.close());

function rows(sql: string): Record<string, unknown>[] {
  return db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];
}

const activity = () => rows("SELECT kind, entity, entity_id, course_id, summary FROM activity ORDER BY id");
const course = (code: string) => insertCourse({ code, name: code, term: "", instructor: "", credits: null, color: "#1F7A89" }, []);

describe("notes", () => {
  it("starts a note with a trimmed title, or Untitled note, and its activity row with the course", async () => {
    const cid = await course("BIOL 186");
    const a = await insertNote(cid, "  Week 4  ");
    const b = await insertNote(null, "   ");
    expect(rows("SELECT id, course_id, title, body FROM notes ORDER BY id")).toEqual([
      { id: a, course_id: cid, title: "Week 4", body: "" },
      { id: b, course_id: null, title: "Untitled note", body: "" },
    ]);
    expect(activity().slice(1)).toEqual([
      { kind: "created", entity: "notes", entity_id: a, course_id: cid, summary: "Started a note “Week 4”" },
      { kind: "created", entity: "notes", entity_id: b, course_id: null, summary: "Started a note “Untitled note”" },
    ]);
  });

  it("lists live notes of a course, newest change first, searching title and body literally", async () => {
    const cid = await course("BIOL 186");
    const other = await course("MATH 200");
    const a = await insertNote(cid, "Membranes", "lipid bilayer");
    const b = await insertNote(cid, "Cells");
    const c = await insertNote(other, "Vectors", "50% of the mark");
    const gone = await insertNote(cid, "Gone");
    await deleteNote({ id: gone, title: "Gone" });
    await db.execute("UPDATE notes SET updated_at = '2026-10-01T00:00:00Z' WHERE id = ?1", [b]);
    await db.execute("UPDATE notes SET updated_at = '2026-10-02T00:00:00Z' WHERE id = ?1", [a]);
    await db.execute("UPDATE notes SET updated_at = '2026-10-03T00:00:00Z' WHERE id = ?1", [c]);
    const ids = async (courseId: number | null, search = "") => (await listNotes(courseId, search)).map((n) => n.id);
    expect(await ids(null)).toEqual([c, a, b]);
    expect(await ids(cid)).toEqual([a, b]);
    expect(await ids(null, "  BILAYER ")).toEqual([a]);
    expect(await ids(null, "50%")).toEqual([c]);
    expect(await ids(null, "0%")).toEqual([c]);
    expect(await ids(null, "%")).toEqual([c]);
    expect(await ids(null, "_")).toEqual([]);
    await deleteCourse({ id: other, code: "MATH 200", name: "MATH 200" });
    expect(await ids(null)).toEqual([a, b]);
  });

  it("lists notes without their bodies, still searched by them, and reads the body of the one opened", async () => {
    const id = await insertNote(null, "Week 1", "a long body about osmosis");
    const [listed] = await listNotes(null, "osmosis");
    expect(listed).toEqual({ id, courseId: null, title: "Week 1", createdAt: expect.any(String), updatedAt: expect.any(String), deletedAt: null });
    expect(await getNote(id)).toEqual({ ...listed, body: "a long body about osmosis" });
    await deleteNote({ id, title: "Week 1" });
    expect(await getNote(id)).toBeNull();
  });

  it("updates only the whitelisted fields and deletes softly with its sentence", async () => {
    const id = await insertNote(null, "Draft");
    await updateNote(id, { title: "Final", body: "text", ...({ deletedAt: "x", id: 99 } as object) });
    expect(rows("SELECT id, title, body, deleted_at FROM notes")).toEqual([{ id, title: "Final", body: "text", deleted_at: null }]);
    await deleteNote({ id, title: "Final" });
    expect(await listNotes(null)).toEqual([]);
    expect(activity().at(-1)).toEqual({ kind: "deleted", entity: "notes", entity_id: id, course_id: null, summary: "Moved note “Final” to Recently deleted" });
    await restoreDeleted("notes", id, "Restored “Final”");
    expect((await listNotes(null)).map((n) => n.title)).toEqual(["Final"]);
  });
});

describe("materials", () => {
  it("adds a file with a trimmed title, normalised tags and its activity row", async () => {
    const cid = await course("BIOL 186");
    const id = await insertMaterial({
      courseId: cid,
      title: " notes.final ",
      kind: "pdf",
      tags: "Midterm, lecture, midterm,",
      filePath: "/data/Materials/20261014-090000-000-notes.final.PDF",
      originalName: "notes.final.PDF",
      sizeBytes: 1234,
    });
    expect(rows("SELECT course_id, assignment_id, title, kind, topic, tags, file_path, original_name, url, size_bytes FROM materials")).toEqual([
      {
        course_id: cid,
        assignment_id: null,
        title: "notes.final",
        kind: "pdf",
        topic: "",
        tags: "midterm, lecture",
        file_path: "/data/Materials/20261014-090000-000-notes.final.PDF",
        original_name: "notes.final.PDF",
        url: null,
        size_bytes: 1234,
      },
    ]);
    expect(activity().at(-1)).toEqual({ kind: "created", entity: "materials", entity_id: id, course_id: cid, summary: "Added “notes.final” to materials" });
  });

  it("lists by course, kind and a search in title, topic, tags or original name; newest first, then id", async () => {
    const cid = await course("BIOL 186");
    const slides = await insertMaterial({ courseId: cid, title: "Week 4", kind: "slides", topic: "Membranes" });
    const link = await insertMaterial({ courseId: null, title: "Khan", kind: "link", url: "https://khan.example", tags: "revision" });
    const pdf = await insertMaterial({ courseId: cid, title: "Reading", kind: "pdf", originalName: "chapter_7.pdf" });
    await db.execute("UPDATE materials SET created_at = '2026-10-01T00:00:00Z'");
    await db.execute("UPDATE materials SET created_at = '2026-10-05T00:00:00Z' WHERE id = ?1", [link]);
    const ids = async (filter: Parameters<typeof listMaterials>[0]) => (await listMaterials(filter)).map((m) => m.id);
    expect(await ids({})).toEqual([link, pdf, slides]);
    expect(await ids({ courseId: cid })).toEqual([pdf, slides]);
    expect(await ids({ kind: "link" })).toEqual([link]);
    expect(await ids({ search: "membranes" })).toEqual([slides]);
    expect(await ids({ search: "REVISION" })).toEqual([link]);
    expect(await ids({ search: "chapter_7" })).toEqual([pdf]);
    expect(await ids({ search: "   " })).toEqual([link, pdf, slides]);
    await deleteMaterial({ id: pdf, title: "Reading" });
    expect(await ids({})).toEqual([link, slides]);
    expect(activity().at(-1)).toMatchObject({ kind: "deleted", summary: "Moved “Reading” to Recently deleted" });
  });

  it("normalises text tags on update and keeps to the whitelist", async () => {
    const id = await insertMaterial({ courseId: null, title: "Slides", kind: "slides", filePath: "/a.pptx" });
    await updateMaterial(id, { tags: " Exam,EXAM , final", topic: "Week 4 — Membranes", ...({ filePath: "/elsewhere", kind: "pdf" } as object) });
    expect(rows("SELECT tags, topic, file_path, kind FROM materials")).toEqual([
      { tags: "exam, final", topic: "Week 4 — Membranes", file_path: "/a.pptx", kind: "slides" },
    ]);
    const before = activity().length;
    await updateMaterial(id, { title: "Renamed" });
    expect(activity()).toHaveLength(before);
  });
});
