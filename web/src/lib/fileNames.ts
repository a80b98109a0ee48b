// What a file's name says about it: the material kind of its extension, and the name as the hosted
// storage may keep it. Both editions use the same kinds; the stored-name rule is the web edition's.

export type FileKind = "pdf" | "document" | "slides" | "image" | "text" | "other";

const KIND_BY_EXTENSION: Readonly<Record<string, FileKind>> = {
  pdf: "pdf",
  doc: "document",
  docx: "document",
  pages: "document",
  rtf: "document",
  odt: "document",
  ppt: "slides",
  pptx: "slides",
  key: "slides",
  odp: "slides",
  png: "image",
  jpg: "image",
  jpeg: "image",
  gif: "image",
  heic: "image",
  webp: "image",
  tiff: "image",
  txt: "text",
  md: "text",
  markdown: "text",
  csv: "text",
};

/** The text after the last "." in lower case; empty when the name has no ".". */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** The material kind of a file name's extension ("notes.final.PDF" → pdf); links never come from here. */
export function kindFor(name: string): FileKind {
  return Object.hasOwn(KIND_BY_EXTENSION, extensionOf(name)) ? KIND_BY_EXTENSION[extensionOf(name)]! : "other";
}

/**
 * The name without its last extension: the title a new file material gets. A name that is blank
 * before its extension ("   .pdf") keeps it, trimmed, so the title is never empty.
 */
export function withoutExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? name.slice(0, dot) : name;
  if (stem.trim() !== "") return stem;
  return name.trim() !== "" ? name.trim() : name;
}

export const MAX_STORED_NAME_CHARS = 80;

/**
 * A file name as the hosted storage keeps it. The storage accepts object keys made of ASCII only, so
 * "letters" here are A–Z and a–z: a name like "Résumé.pdf" becomes "R_sum_.pdf" rather than an
 * upload that fails. Counted in characters (code points), so a cut never splits one.
 */
export function sanitize(name: string): string {
  const replaced = Array.from(name, (c) => (/^[A-Za-z0-9._ -]$/.test(c) ? c : "_")).join("");
  const trimmed = replaced.trim().replace(/^\.+/, "");
  if (trimmed === "") return "file";
  return trimmed.slice(0, MAX_STORED_NAME_CHARS);
}
