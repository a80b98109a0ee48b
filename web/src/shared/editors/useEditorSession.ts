// One open editor dialog over one item: it loads the form (an existing item's, or a new one's with
// its stored draft), saves an existing item by itself while it is valid, keeps a new item's draft
// until it is added or discarded, and adds the new item in one write that also removes the draft.
// The editors differ only in their form and their rules, which they pass in.
import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { errorMessage, useAutosave, type Autosave, type Statement } from "../../data";
import { clearDraftStatement, loadDraft, useEditorDraft, type DraftName } from "../../settings";
import { useToast } from "../../ui";
import { useCloseSaved } from "./useCloseSaved";

export interface EditorSessionOptions<Item, F, E, R> {
  open: boolean;
  /** The item to edit; null for a new one. */
  item: Item | null;
  /** The item's identity: a session starts afresh when it changes while open. */
  itemId: number | null;
  draftName: DraftName;
  /** A new item's form, before any draft. */
  blank: () => F;
  /** Whether a stored draft may replace the blank form (not when the opener filled it in). */
  restoresDraft: boolean;
  /** The form a stored draft brings back, or null when it holds nothing to restore. */
  restore: (draft: unknown, blank: F) => F | null;
  /** Whether a new item's form is worth keeping as a draft. */
  hasDraft: (form: F) => boolean;
  /** The form of the item as it opens. */
  fromItem: (item: Item) => F;
  /**
   * Reads the rest of an item's form (a course's categories) and answers how to lay it over the
   * form, which may have been typed in meanwhile. Until it is in, the item does not save: saving a
   * half-loaded form would take what is missing as removed.
   */
  completeItem?: (item: Item) => Promise<(form: F) => F>;
  valid: (form: F) => boolean;
  /** What an edit saves, and what the draft keeps: the form without what only the screen needs. */
  editValue: (form: F) => E;
  draftValue: (form: F) => unknown;
  /**
   * Saves the item. It must hand its write to the database before its first await: a flush as the
   * page goes runs it once, and nothing it awaits would come back.
   */
  saveEdit: (item: Item, value: E, setForm: Dispatch<SetStateAction<F>>) => Promise<unknown>;
  /** Adds the new item with the given statements in the same write. */
  add: (form: F, alongside: Statement[]) => Promise<R>;
  onAdded?: (result: R) => void;
  onClose: () => void;
}

export interface EditorSession<F> {
  form: F;
  setForm: Dispatch<SetStateAction<F>>;
  isNew: boolean;
  /** The form as the session opened it or restored it from the draft. */
  opened: F | null;
  /** A new item's form came back from its stored draft. */
  restored: boolean;
  /** Adding was tried at least once (new items show their refusals from then on). */
  attempted: boolean;
  adding: boolean;
  /** The autosave of an existing item: its state, its error and a flush. */
  edit: Autosave;
  /** Saves what is pending and closes; over an edit that could not be saved, only when the student agrees. */
  close: () => Promise<void>;
  add: () => Promise<void>;
  /** Removes the stored draft and closes. */
  discard: () => Promise<void>;
}

export function useEditorSession<Item, F, E, R>(options: EditorSessionOptions<Item, F, E, R>): EditorSession<F> {
  const { open, item, itemId, draftName } = options;
  const toast = useToast();
  const isNew = item === null;
  const [form, setForm] = useState<F>(options.blank);
  const [opened, setOpened] = useState<F | null>(null);
  // Each load or restore starts a new autosave baseline: loading never saves.
  const [session, setSession] = useState(0);
  const [restored, setRestored] = useState(false);
  const [attempted, setAttempted] = useState(false);
  const [adding, setAdding] = useState(false);
  const [ready, setReady] = useState(false);
  // Guards against a second add (a repeated Enter) before the busy state has rendered.
  const addingNow = useRef(false);

  // The rules and callbacks as of this render, for the effects that run on opening only.
  const latest = useRef(options);
  latest.current = options;

  const valid = options.valid(form);
  const edit = useAutosave(
    options.editValue(form),
    (value: E) => (item ? latest.current.saveEdit(item, value, setForm) : Promise.resolve()),
    {
      enabled: open && ready && !isNew && valid,
      baselineKey: `edit:${itemId ?? ""}:${session}`,
      keepKey: `${options.draftName}:${itemId ?? ""}`,
    },
  );
  const draft = useEditorDraft(draftName, options.draftValue(form), {
    enabled: open && isNew && options.hasDraft(form),
    session,
  });

  useEffect(() => {
    if (!open) return;
    let live = true;
    const o = latest.current;
    setAttempted(false);
    setRestored(false);
    setAdding(false);
    setReady(false);
    addingNow.current = false;
    draft.start();
    const begin = (next: F) => {
      setForm(next);
      setOpened(next);
      setSession((n) => n + 1);
    };
    if (o.item) {
      const loaded = o.fromItem(o.item);
      if (!o.completeItem) {
        begin(loaded);
        setReady(true);
        return;
      }
      setForm(loaded);
      setOpened(loaded);
      o.completeItem(o.item).then(
        (complete) => {
          if (!live) return;
          setForm(complete);
          setSession((n) => n + 1);
          setReady(true);
        },
        (e: unknown) => toast.show(errorMessage(e), { tone: "error" }),
      );
    } else {
      const blank = o.blank();
      begin(blank);
      setReady(true);
      if (o.restoresDraft) {
        loadDraft(o.draftName)
          .then((stored) => {
            const back = live ? latest.current.restore(stored, latest.current.blank()) : null;
            if (!back) return;
            begin(back);
            setRestored(true);
          })
          .catch(() => undefined);
      }
    }
    return () => {
      live = false;
    };
  }, [open, itemId, draft, toast]);

  const closeSaved = useCloseSaved(edit.flush, () => latest.current.onClose());
  const close = () => {
    void draft.flush();
    return closeSaved();
  };

  const add = async () => {
    setAttempted(true);
    if (!valid || addingNow.current) return;
    addingNow.current = true;
    setAdding(true);
    draft.end();
    try {
      // The draft goes with the same write: a failure leaves nothing behind, so adding again
      // cannot make a second copy.
      const result = await options.add(form, [clearDraftStatement(draftName)]);
      addingNow.current = false;
      setAdding(false);
      options.onAdded?.(result);
      options.onClose();
    } catch (e) {
      draft.resume();
      addingNow.current = false;
      setAdding(false);
      toast.show(errorMessage(e), { tone: "error" });
    }
  };

  const discard = async () => {
    try {
      await draft.discard();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
    options.onClose();
  };

  return { form, setForm, isNew, opened, restored, attempted, adding, edit, close, add, discard };
}
