// The Create form's checks, in the order the student meets them, each failing with its own sentence.
import type { Tool } from "./prompt";

export type SourceKind = "note" | "material" | "paste" | "none";

/** The longest source text one request takes, in characters (UTF-16 code units). */
export const MAX_SOURCE_CHARS = 180_000;

export interface CreateForm {
  tool: Tool;
  source: SourceKind;
  /** The chosen note, with its body; null when none is chosen. */
  note: { id: number; title: string; body: string } | null;
  /** The chosen PDF or text file; null when none is chosen. */
  material: { id: number; title: string } | null;
  pasted: string;
  concept: string;
}

/** The first check the form fails before anything is read, or null. */
export function checkCreateForm(form: CreateForm): string | null {
  if (form.source === "note") {
    if (!form.note) return "Choose a note to use.";
    if (form.note.body.trim() === "") return "That note is empty.";
  }
  if (form.source === "material" && !form.material) return "Choose a file to use.";
  if (form.source === "paste" && form.pasted.trim() === "") return "Paste some text first.";
  if (form.tool !== "explain" && form.source === "none") return "Choose material to work from.";
  if (form.tool === "explain" && form.concept.trim() === "") return "Type the concept you want explained.";
  return null;
}

/** The length check, once the source text is known (a PDF has none). */
export function checkSourceLength(text: string | null): string | null {
  if (text === null || text.length <= MAX_SOURCE_CHARS) return null;
  return `That material is too long for one request (${Math.round(text.length / 1000)}k characters). Split it into smaller notes and try again.`;
}

/** Pasted text's title: its first line, trimmed, at most 60 characters. */
export function pastedTitle(text: string): string {
  const first = text.trim().split(/\r?\n/, 1)[0] ?? "";
  return first.trim().slice(0, 60);
}

/** What a saved guide or explanation is called. */
export function resultTitle(tool: "guide" | "explain", sourceTitle: string, concept: string): string {
  return tool === "guide" ? `Study guide: ${sourceTitle}` : concept.trim();
}
