// The library's one list: files, links and notes merged newest first, and the chips that narrow it.

export type MaterialKind = "pdf" | "document" | "slides" | "image" | "text" | "link" | "other";
export type LibraryKind = MaterialKind | "note";

export const MATERIAL_KIND_LABELS: Readonly<Record<LibraryKind, string>> = {
  pdf: "PDF",
  document: "Document",
  slides: "Slides",
  image: "Image",
  text: "Text",
  link: "Link",
  other: "File",
  note: "Note",
};

export type LibraryChip = "all" | "note" | "pdf" | "document" | "slides" | "link";

export const LIBRARY_CHIPS: readonly { value: LibraryChip; label: string }[] = [
  { value: "all", label: "All" },
  { value: "note", label: "Notes" },
  { value: "pdf", label: "PDFs" },
  { value: "document", label: "Documents" },
  { value: "slides", label: "Slides" },
  { value: "link", label: "Links" },
];

export interface LibraryItem<M, N> {
  key: string;
  kind: LibraryKind;
  /** The moment it is dated by: a material's creation, a note's last change (UTC ISO text). */
  at: string;
  material?: M;
  note?: N;
}

/**
 * Materials and notes in one list, newest first, keeping only the chip's kind. Items dated alike keep
 * the order they came in (materials by id descending), so the list does not jump between re-reads.
 */
export function libraryItems<M extends { id: number; kind: MaterialKind; createdAt: string }, N extends { id: number; updatedAt: string }>(
  materials: readonly M[],
  notes: readonly N[],
  chip: LibraryChip,
): LibraryItem<M, N>[] {
  const items: LibraryItem<M, N>[] = [];
  if (chip === "all" || chip === "note")
    for (const note of notes) items.push({ key: `n${note.id}`, kind: "note", at: note.updatedAt, note });
  if (chip !== "note")
    for (const material of materials)
      if (chip === "all" || material.kind === chip)
        items.push({ key: `m${material.id}`, kind: material.kind, at: material.createdAt, material });
  return items.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
}
