// The session's to-dos: a short list ticked off while focusing, worth a bonus when all are done.
import { Plus, X } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useRef, useState } from "react";
import { errorMessage } from "../../data/errors";
import { addFocusTask, deleteFocusTask, toggleFocusTask } from "../../data/entities";
import { useFocus } from "../../shared/focus";
import { DoneToggle, IconButton, useToast } from "../../ui";
import { useSetupDraft } from "./setupDraft";

export function TodosPanel() {
  const { tasks, setup } = useFocus();
  const { values: typed } = useSetupDraft();
  const toast = useToast();
  const [text, setText] = useState("");
  const field = useRef<HTMLInputElement>(null);
  const done = tasks.filter((t) => t.done).length;
  const fail = (e: unknown) => toast.show(errorMessage(e), { tone: "error" });

  // Each Enter takes what the field holds then and clears it at once, so the next to-do can be
  // typed while this one is written; the writes run one after another, in the order typed (the
  // first one may create the session the others join).
  const writes = useRef<Promise<void>>(Promise.resolve());
  const add = (typedText: string) => {
    const trimmed = typedText.trim();
    if (!trimmed) return;
    setText("");
    field.current?.focus();
    writes.current = writes.current.then(async () => {
      try {
        // The first to-do creates the session from what the set-up form holds, so nothing typed there
        // is lost when the session appears.
        const id = await setup(typed);
        await addFocusTask(id, trimmed);
      } catch (e) {
        // What could not be added goes back into the field, unless something new is being typed.
        setText((now) => (now === "" ? trimmed : now));
        fail(e);
      }
    });
  };

  return (
    <section className="focus-panel focus-todos">
      <div className="focus-todos-head">
        <h3>This session’s to-dos</h3>
        {tasks.length > 0 && (
          <span className="faint">
            {done} of {tasks.length}
          </span>
        )}
      </div>
      <div className="focus-bar thin">
        <motion.div className="focus-bar-fill green" animate={{ width: `${tasks.length ? (100 * done) / tasks.length : 0}%` }} />
      </div>
      <ul className="focus-todo-list">
        <AnimatePresence initial={false}>
          {tasks.map((t) => (
            <motion.li key={t.id} className={t.done ? "focus-todo done" : "focus-todo"} initial={{ opacity: 0, height: 0 }} animate={{ opacity: 1, height: "auto" }} exit={{ opacity: 0, height: 0 }}>
              <DoneToggle done={!!t.done} label={t.done ? `Mark “${t.text}” not done` : `Mark “${t.text}” done`} onToggle={() => toggleFocusTask(t).catch(fail)} />
              <span className="focus-todo-text">{t.text}</span>
              <IconButton size="sm" className="focus-todo-delete" label="Delete to-do" onClick={() => deleteFocusTask(t.id).catch(fail)}>
                <X size={14} />
              </IconButton>
            </motion.li>
          ))}
        </AnimatePresence>
      </ul>
      <div className="focus-todo-add">
        <Plus size={16} aria-hidden />
        <input
          ref={field}
          className="bare-input"
          dir="auto"
          aria-label="New to-do"
          placeholder="Add a to-do, e.g. Finish questions 1–10"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.nativeEvent.isComposing) {
              e.preventDefault();
              add(e.currentTarget.value);
            }
          }}
        />
      </div>
      {tasks.length >= 2 && done === tasks.length ? (
        <p className="focus-bonus">All done. That’s +3 bones when you finish the session.</p>
      ) : tasks.length < 2 ? (
        <p className="faint small">Finish 2 or more to-dos in a session for a bonus.</p>
      ) : null}
    </section>
  );
}
