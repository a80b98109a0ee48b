// A note, edited in place. It keeps its own 600 ms timer rather than the editors' autosave: the body
// may be long, and a save also runs when the body loses focus, on switching to Read and on leaving.
import { Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ClipboardEvent } from "react";
import { useCourses } from "../../context";
import {
  errorMessage,
  FIELD_TOO_LONG_TEXT,
  fitsOneField,
  forgetKeptEdit,
  keepEdit,
  registerFlush,
  restoreDeleted,
  retryDelay,
  saveKeeping,
  takeKeptEdit,
} from "../../data";
import { deleteNote, UNTITLED_NOTE, updateNote, type Note } from "../../data/entities";
import { Button, Segmented, Select, Textarea, cls, useToast, withoutNul } from "../../ui";
import { MarkdownView } from "./MarkdownView";

export const NOTE_SAVE_DELAY_MS = 600;

export type NoteStatus = "saved" | "saving" | "error";

export const NOTE_STATUS_TEXT: Readonly<Record<NoteStatus, string>> = {
  saved: "Saved",
  saving: "Saving…",
  error: "Not saved",
};

/** Beside "Not saved": the edit is not lost, and is saved without another keystroke. */
export const NOTE_KEPT_TEXT = "Your edit is kept, and Quillbee keeps trying to save it.";

interface NoteText {
  title: string;
  body: string;
}

const keptKey = (id: number) => `notes:${id}`;

export const NOTE_PLACEHOLDER = "Write or paste lecture notes. Markdown headings and lists are fine.";

/** Key the editor by the note's id: each note starts from its stored text. */
export function NoteEditor({ note, onDeleted }: { note: Note; onDeleted: () => void }) {
  const { courses } = useCourses();
  const toast = useToast();
  // An edit of this note that could not be saved before it was left comes back, still unsaved.
  const [kept] = useState(() => takeKeptEdit<NoteText>(keptKey(note.id)));
  const [title, setTitle] = useState(kept?.title ?? note.title);
  const [body, setBody] = useState(kept?.body ?? note.body);
  const [status, setStatus] = useState<NoteStatus>(kept ? "error" : "saved");
  const [view, setView] = useState<"write" | "read">("write");

  const latest = useRef({ title, body });
  latest.current = { title, body };
  /** What the database holds, as far as this editor knows. */
  const stored = useRef({ title: note.title, body: note.body });
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);
  // Failed saves in a row: each waits longer before the next try.
  const failures = useRef(0);

  const save = useCallback((): Promise<void> => {
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
    }
    const next = { title: latest.current.title.trim() || UNTITLED_NOTE, body: latest.current.body };
    if (next.title === stored.current.title && next.body === stored.current.body) {
      // Changed back to what is stored: an edit kept from a failed save is no longer wanted.
      forgetKeptEdit(keptKey(note.id));
      if (mounted.current) setStatus("saved");
      return Promise.resolve();
    }
    // Handed to the database before anything is awaited: a page that goes may not run a callback.
    return saveKeeping(keptKey(note.id), next, () => updateNote(note.id, next)).then(
      () => {
        stored.current = next;
        failures.current = 0;
        if (!mounted.current) return;
        const now = latest.current;
        const changedSince = (now.title.trim() || UNTITLED_NOTE) !== next.title || now.body !== next.body;
        if (!changedSince) setStatus("saved");
      },
      (e: unknown) => {
        failures.current += 1;
        if (!mounted.current) {
          // The note was left: its edit waits for writes to work again without this editor.
          keepEdit(keptKey(note.id), next, () => updateNote(note.id, next));
          return;
        }
        // Said once, not at every try.
        if (failures.current === 1) toast.show(`Couldn’t save the note: ${errorMessage(e)}`, { tone: "error" });
        setStatus("error");
        if (timer.current === null) timer.current = setTimeout(() => void save(), retryDelay(failures.current));
      },
    );
  }, [note.id, toast]);

  useEffect(() => {
    mounted.current = true;
    // A kept edit is tried again as soon as its note is open.
    if (kept) void save();
    const unregister = registerFlush(save);
    return () => {
      unregister();
      mounted.current = false;
      void save();
    };
  }, [save, kept]);

  const edited = (change: () => void) => {
    change();
    setStatus("saving");
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => void save(), NOTE_SAVE_DELAY_MS);
  };

  // A note the database cannot hold is refused as it is made: it could never be saved, and every
  // retry would send it whole again. A paste is refused before the browser takes it in.
  const fits = (nextTitle: string, nextBody: string) => {
    if (fitsOneField(nextTitle, nextBody)) return true;
    toast.show(FIELD_TOO_LONG_TEXT, { tone: "error" });
    return false;
  };

  const pasteIntoBody = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    const field = e.currentTarget;
    const pasted = e.clipboardData.getData("text/plain");
    const next = field.value.slice(0, field.selectionStart) + pasted + field.value.slice(field.selectionEnd);
    if (!fits(title, next)) e.preventDefault();
  };

  const setCourse = (value: string) =>
    void updateNote(note.id, { courseId: value ? Number(value) : null }).catch((e: unknown) =>
      toast.show(errorMessage(e), { tone: "error" }),
    );

  const remove = async () => {
    await save();
    const label = stored.current.title;
    try {
      await deleteNote({ id: note.id, title: label });
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
      return;
    }
    onDeleted();
    toast.show(`Moved note “${label}” to Recently deleted`, {
      action: {
        label: "Undo",
        run: () =>
          void restoreDeleted("notes", note.id, `Restored “${label}”`).catch((e: unknown) =>
            toast.show(errorMessage(e), { tone: "error" }),
          ),
      },
    });
  };

  return (
    <div className="note-editor stack gap-12">
      <div className="hstack gap-8 note-bar">
        <Select aria-label="Course" value={note.courseId ?? ""} onChange={(e) => setCourse(e.target.value)}>
          <option value="">No course</option>
          {courses.map((c) => (
            <option key={c.id} value={c.id}>
              {c.code || c.name}
            </option>
          ))}
        </Select>
        <Segmented
          label="Note view"
          value={view}
          onChange={(v) => {
            if (v === "read") void save();
            setView(v);
          }}
          options={[
            { value: "write", label: "Write" },
            { value: "read", label: "Read" },
          ]}
        />
        <span className={cls("save-status grow", status === "error" && "bad")} aria-live="polite">
          {NOTE_STATUS_TEXT[status]}
          {status === "error" && <span className="save-kept">{` — ${NOTE_KEPT_TEXT}`}</span>}
        </span>
        <Button variant="quiet-danger" size="sm" icon={<Trash2 size={14} />} onClick={() => void remove()}>
          Delete
        </Button>
      </div>
      <input
        className="note-title"
        dir="auto"
        aria-label="Note title"
        value={title}
        placeholder={UNTITLED_NOTE}
        onChange={(e) => {
          const next = withoutNul(e.target.value);
          if (fits(next, body)) edited(() => setTitle(next));
        }}
      />
      {view === "write" ? (
        <Textarea
          className="note-body"
          aria-label="Note"
          placeholder={NOTE_PLACEHOLDER}
          value={body}
          onPaste={pasteIntoBody}
          onChange={(e) => {
            const next = e.target.value;
            if (fits(title, next)) edited(() => setBody(next));
          }}
          onBlur={() => void save()}
        />
      ) : body.trim() === "" ? (
        <p className="faint">Nothing written yet.</p>
      ) : (
        <MarkdownView text={body} />
      )}
    </div>
  );
}
