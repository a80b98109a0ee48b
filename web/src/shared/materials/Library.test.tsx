import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { CloudSession } from "../../cloud";
import { CloudContext } from "../../context";
import { insertCourse, insertMaterial, insertNote } from "../../data/entities";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { kindFor } from "../../lib/fileNames";
import { configureWebEdition, resetWebEdition, webFileTexts } from "../../platform";
import { byText, click } from "../../test/render";
import { RETRY_FIRST_MS, RETRY_LONGEST_MS } from "../../data";
import { advance, closeApp, openDatabase, refuseWrites, renderApp, settle, toastAction, toastTexts, typeInto } from "../../test/testApp";
import { Library } from "./Library";
import { MarkdownView } from "./MarkdownView";
import { NOTE_KEPT_TEXT } from "./NoteEditor";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(async () => {
  await closeApp(db);
  resetWebEdition();
});

const button = (label: string, root: ParentNode = document.body) => byText(root, label, "button");
const rowTitles = () => [...document.querySelectorAll(".library-row-title")].map((t) => t.textContent);
/** The screens see a signed-in account through its cloud session; the files only need it to be there. */
const session = { user: { id: "u1", email: "me@student.test" } } as CloudSession;
const signedIn = (node: ReactNode) => <CloudContext.Provider value={session}>{node}</CloudContext.Provider>;
const course = (code: string) => insertCourse({ code, name: `${code} name`, term: "", instructor: "", credits: null, color: "#3E7C4F" }, []);

/** The web edition's files with a picker that chooses `names`; an import of a name in `failing` fails. */
function webFilesChoosing(names: string[], failing: string[] = []) {
  configureWebEdition({
    files: {
      pickWebFiles: async () => names.map((_, i) => `web-pick:${i + 1}`),
      importWebFile: async (token: string) => {
        const name = names[Number(token.split(":")[1]) - 1]!;
        if (failing.includes(name)) throw `Upload failed: ${name} is broken`;
        return { storedPath: `cloud:u/files/x-${name}`, originalName: name, sizeBytes: 2048, kind: kindFor(name) };
      },
    },
  });
}

describe("the library", () => {
  it("starts empty with its actions, and keeps Add files off until the web edition is signed in", async () => {
    await renderApp(db, <Library />);
    expect(document.body.textContent).toContain("Your library is empty");
    expect(document.body.textContent).toContain("Files are copied into Quillbee’s data folder so they stay available even if the originals move.");
    const add = document.querySelectorAll<HTMLButtonElement>("button[title='Sign in to add files']");
    expect(add.length).toBeGreaterThan(0);
    expect([...add].every((b) => b.disabled && b.textContent === "Add files")).toBe(true);
  });

  it("adds chosen files in order into the current course, titled without their extension", async () => {
    const cid = await course("BIOL 186");
    webFilesChoosing(["notes.final.PDF", "week 1.txt"]);
    const t = await renderApp(db, signedIn(<Library />));
    await typeInto(document.querySelector('select[aria-label="Course"]'), String(cid));
    await settle();
    await click(button("Add files"));
    await settle();
    expect(t.rows("SELECT course_id, title, kind, file_path, original_name, size_bytes FROM materials ORDER BY id")).toEqual([
      { course_id: cid, title: "notes.final", kind: "pdf", file_path: "cloud:u/files/x-notes.final.PDF", original_name: "notes.final.PDF", size_bytes: 2048 },
      { course_id: cid, title: "week 1", kind: "text", file_path: "cloud:u/files/x-week 1.txt", original_name: "week 1.txt", size_bytes: 2048 },
    ]);
    expect(toastTexts()).toEqual(["Added 2 files. They’re stored privately in your account."]);
    expect(rowTitles().sort()).toEqual(["notes.final", "week 1"]);
  });

  it("stops at a failed file with its text and keeps those added before it", async () => {
    webFilesChoosing(["a.pdf", "b.pdf", "c.pdf"], ["b.pdf"]);
    const t = await renderApp(db, signedIn(<Library />));
    await click(button("Add files"));
    await settle();
    expect(t.rows("SELECT title FROM materials")).toEqual([{ title: "a" }]);
    expect(toastTexts()).toEqual(["Upload failed: b.pdf is broken"]);
  });

  it("filters by chip and search, newest first, and says when nothing matches", async () => {
    await insertMaterial({ courseId: null, title: "Reading", kind: "pdf", topic: "Membranes" });
    await insertMaterial({ courseId: null, title: "Khan", kind: "link", url: "https://khan.example" });
    await insertNote(null, "Lecture 4", "lipid bilayer");
    await db.execute("UPDATE materials SET created_at = '2026-10-10T08:00:00Z' WHERE title = 'Reading'");
    await db.execute("UPDATE materials SET created_at = '2026-10-12T08:00:00Z' WHERE title = 'Khan'");
    await db.execute("UPDATE notes SET updated_at = '2026-10-11T08:00:00Z'");
    await renderApp(db, <Library />);
    expect(rowTitles()).toEqual(["Khan", "Lecture 4", "Reading"]);
    expect(document.querySelector(".library-row-line")!.textContent).toBe("Link · 2 days ago");
    await click(button("Notes"));
    await settle();
    expect(rowTitles()).toEqual(["Lecture 4"]);
    await click(button("PDFs"));
    await settle();
    expect(rowTitles()).toEqual(["Reading"]);
    await click(button("All"));
    await typeInto(document.querySelector('input[aria-label="Search"]'), "bilayer");
    await settle();
    expect(rowTitles()).toEqual(["Lecture 4"]);
    await click(button("Links"));
    await settle();
    expect(document.body.textContent).toContain("Nothing matches.");
  });
});

describe("notes", () => {
  it("starts a note, shows Saving… while typing and Saved 600 ms after the last keystroke", async () => {
    const t = await renderApp(db, <Library />);
    await click(button("New note"));
    await settle();
    const body = document.querySelector<HTMLTextAreaElement>('textarea[aria-label="Note"]')!;
    expect(document.querySelector(".note-editor .save-status")!.textContent).toBe("Saved");
    await typeInto(body, "# Cells");
    await advance(400);
    await typeInto(body, "# Cells\n- nucleus");
    expect(document.querySelector(".note-editor .save-status")!.textContent).toBe("Saving…");
    await advance(400);
    expect(t.rows("SELECT body FROM notes")).toEqual([{ body: "" }]);
    await advance(200);
    await settle();
    expect(t.rows("SELECT title, body FROM notes")).toEqual([{ title: "Untitled note", body: "# Cells\n- nucleus" }]);
    expect(document.querySelector(".note-editor .save-status")!.textContent).toBe("Saved");
    expect(t.rows("SELECT summary FROM activity")).toEqual([{ summary: "Started a note “Untitled note”" }]);
  });

  it("saves at once on switching to Read and on leaving the note, and reads Markdown", async () => {
    await insertMaterial({ courseId: null, title: "Khan", kind: "link", url: "https://khan.example" });
    const t = await renderApp(db, <Library />);
    await click(button("New note"));
    await settle();
    await typeInto(document.querySelector('input[aria-label="Note title"]'), "  ");
    await typeInto(document.querySelector('textarea[aria-label="Note"]'), "**bold** <b>x</b>");
    await click(button("Read"));
    await settle();
    expect(t.rows("SELECT title, body FROM notes")).toEqual([{ title: "Untitled note", body: "**bold** <b>x</b>" }]);
    expect(document.querySelector(".prose strong")!.textContent).toBe("bold");
    expect(document.querySelector(".prose b")).toBeNull();
    await click(button("Write"));
    await typeInto(document.querySelector('textarea[aria-label="Note"]'), "changed");
    await click(byText(document.body, "Khan", ".library-row-title"));
    await settle();
    expect(t.rows("SELECT body FROM notes")).toEqual([{ body: "changed" }]);
    expect(document.querySelector(".material-viewer")).not.toBeNull();
  });

  const DISK_FULL = "database or disk is full";
  const noteStatus = () => document.querySelector(".note-editor .save-status")?.textContent;
  const noteBody = () => document.querySelector<HTMLTextAreaElement>('textarea[aria-label="Note"]')!;

  it("keeps an edit the full disk refused across leaving the note, and saves it once writes work", async () => {
    await insertMaterial({ courseId: null, title: "Khan", kind: "link", url: "https://khan.example" });
    const t = await renderApp(db, <Library />);
    await click(button("New note"));
    await settle();
    refuseWrites(DISK_FULL);
    await typeInto(noteBody(), "Lecture 4: membranes");
    await advance(600);
    await settle();
    expect(noteStatus()).toBe(`Not saved — ${NOTE_KEPT_TEXT}`);
    expect(toastTexts()).toEqual([`Couldn’t save the note: ${DISK_FULL}`]);
    await click(byText(document.body, "Khan", ".library-row-title"));
    await settle();
    await click(byText(document.body, "Untitled note", ".library-row-title"));
    await settle();
    expect(noteBody().value).toBe("Lecture 4: membranes");
    expect(noteStatus()).toBe(`Not saved — ${NOTE_KEPT_TEXT}`);
    await click(byText(document.body, "Khan", ".library-row-title"));
    await settle();
    expect(t.rows("SELECT body FROM notes")).toEqual([{ body: "" }]);
    refuseWrites(null);
    await advance(RETRY_LONGEST_MS);
    await settle();
    expect(t.rows("SELECT body FROM notes")).toEqual([{ body: "Lecture 4: membranes" }]);
  });

  it("saves a refused edit again by itself while the note stays open", async () => {
    const t = await renderApp(db, <Library />);
    await click(button("New note"));
    await settle();
    refuseWrites(DISK_FULL);
    await typeInto(noteBody(), "Week 2");
    await advance(600);
    await settle();
    expect(noteStatus()).toContain("Not saved");
    refuseWrites(null);
    await advance(RETRY_FIRST_MS);
    await settle();
    expect(t.rows("SELECT body FROM notes")).toEqual([{ body: "Week 2" }]);
    expect(noteStatus()).toBe("Saved");
  });

  it("deletes with Undo", async () => {
    await insertNote(null, "Old note", "");
    const t = await renderApp(db, <Library />);
    await click(byText(document.body, "Old note", ".library-row-title"));
    await settle();
    await click(button("Delete"));
    await settle();
    expect(toastTexts()).toEqual(["Moved note “Old note” to Recently deleted"]);
    expect(rowTitles()).toEqual([]);
    await click(toastAction("Undo"));
    await settle();
    expect(rowTitles()).toEqual(["Old note"]);
    expect(t.rows("SELECT kind, summary FROM activity ORDER BY id").slice(-2)).toEqual([
      { kind: "deleted", summary: "Moved note “Old note” to Recently deleted" },
      { kind: "restored", summary: "Restored “Old note”" },
    ]);
  });
});

describe("materials", () => {
  it("saves title, topic and tags as they are typed, keeping the old title for a blank one", async () => {
    await insertMaterial({ courseId: null, title: "Slides", kind: "slides", filePath: "cloud:u/files/x-s.pptx", originalName: "s.pptx", sizeBytes: 1536 });
    const t = await renderApp(db, signedIn(<Library />));
    await click(byText(document.body, "Slides", ".library-row-title"));
    await settle();
    expect(document.body.textContent).toContain("s.pptx · 2 KB");
    expect(document.body.textContent).toContain("Preview isn’t available for this file type — open it in its default app.");
    await typeInto(document.querySelector('input[aria-label="Title"]'), " ");
    await typeInto(document.querySelector('input[placeholder="midterm, lecture"]'), "Midterm, lecture, midterm,");
    await advance(800);
    await settle();
    expect(t.rows("SELECT title, tags FROM materials")).toEqual([{ title: "Slides", tags: "midterm, lecture" }]);
  });

  it("previews a picture and the first 20,000 characters of a text file", async () => {
    await insertMaterial({ courseId: null, title: "Diagram", kind: "image", filePath: "cloud:u/files/x-d.png" });
    await insertMaterial({ courseId: null, title: "Transcript", kind: "text", filePath: "cloud:u/files/x-t.txt" });
    configureWebEdition({
      files: {
        webFileUrl: async (path: string) => `blob:test/${path}`,
        webReadText: async () => "a".repeat(19_999) + "bc" + "d".repeat(5000),
      },
    });
    await renderApp(db, signedIn(<Library />));
    await click(byText(document.body, "Diagram", ".library-row-title"));
    await settle();
    expect(document.querySelector<HTMLImageElement>("img.material-image")!.getAttribute("src")).toBe("blob:test/cloud:u/files/x-d.png");
    await click(byText(document.body, "Transcript", ".library-row-title"));
    await settle();
    expect(document.querySelector("pre.material-text")!.textContent).toBe("a".repeat(19_999) + "b");
  });

  it.each([
    ["pdf", "Slides.pdf"],
    ["text", "Notes.txt"],
  ] as const)("says where a %s added on the desktop would show that it lives on that computer", async (kind, name) => {
    await insertMaterial({ courseId: null, title: "From the desktop", kind, filePath: `/home/ada/.local/share/Quillbee/Materials/${name}`, originalName: name });
    configureWebEdition({
      files: {
        webFileUrl: async () => Promise.reject(webFileTexts.desktopOnly),
        webReadText: async () => Promise.reject(webFileTexts.desktopOnly),
      },
    });
    await renderApp(db, signedIn(<Library />));
    await click(byText(document.body, "From the desktop", ".library-row-title"));
    await settle();
    expect(document.querySelector(".material-unavailable")?.textContent).toBe("This file was added in the desktop app and lives only on that computer.");
    expect(document.querySelector("iframe.material-frame, pre.material-text")).toBeNull();
  });

  it("deletes with Undo and deselects", async () => {
    await insertMaterial({ courseId: null, title: "Reading", kind: "pdf" });
    await insertNote(null, "Kept", "");
    await renderApp(db, <Library />);
    await click(byText(document.body, "Reading", ".library-row-title"));
    await settle();
    await click(button("Delete"));
    await settle();
    expect(toastTexts()).toEqual(["Moved “Reading” to Recently deleted"]);
    expect(document.body.textContent).toContain("Select something to view");
    await click(toastAction("Undo"));
    await settle();
    expect(rowTitles().sort()).toEqual(["Kept", "Reading"]);
  });

  it("adds a link titled by its address, and explains an address that is not one", async () => {
    const cid = await course("BIOL 186");
    const t = await renderApp(db, <Library courseId={cid} />);
    expect(document.querySelector('select[aria-label="Course"]')).toBeNull();
    await click(button("Add link"));
    await settle();
    const dialog = document.querySelector('[role="dialog"]')!;
    const address = dialog.querySelector<HTMLInputElement>('input[type="url"]')!;
    await typeInto(address, "example.com");
    expect(dialog.textContent).toContain("Enter a full address starting with https://");
    expect(button("Add link", dialog)!.hasAttribute("disabled")).toBe(true);
    await typeInto(address, "  https://www.example.com/week-4  ");
    await click(button("Add link", dialog));
    await settle();
    expect(t.rows("SELECT course_id, title, kind, url FROM materials")).toEqual([
      { course_id: cid, title: "example.com/week-4", kind: "link", url: "https://www.example.com/week-4" },
    ]);
    expect(button("Open link")).not.toBeNull();
  });
});

describe("MarkdownView", () => {
  it("shows every piece of HTML as text", async () => {
    await renderApp(db, <MarkdownView text={"# <img src=x onerror=alert(1)>\n<script>alert(1)</script>\n- `<b>`"} />);
    const prose = document.querySelector(".prose")!;
    expect(prose.querySelector("img, script, b")).toBeNull();
    expect(prose.querySelector("h1")!.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(prose.querySelector("li code")!.textContent).toBe("<b>");
  });
});
