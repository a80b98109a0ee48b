// One line that becomes an assignment: "Lab report BIOL 186 due fri 5pm". The shell keeps this
// mounted; the app context's quick-add flag opens it.
import { useEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useCourses, useNavigation, useQuickAdd, useSettings } from "../../context";
import { errorMessage } from "../../data";
import { dateFormats, relativeDay, todayString } from "../../lib/dates";
import { dialogKeys, useFocusLayer, useToast } from "../../ui";
import { AssignmentEditorDialog } from "../../shared/editors/lazyEditors";
import type { AssignmentForm } from "../../shared/editors/assignmentForm";
import { insertAssignment } from "../../data/entities";
import { KIND_LABELS, PRIORITY_LABELS } from "../../data/entities";
import { quickParse, type ParsedQuickAdd } from "../../engines/quickAdd/quickParse";
import "./courses.css";

export const QUICK_ADD_HINT = "Type a name, then optionally a course code, a day like “fri” or “oct 30”, and a time.";
export const QUICK_ADD_PLACEHOLDER = "Lab report BIOL 186 due fri 5pm";
export const FOCUS_DELAY_MS = 20;

/** The words of the relative day that are written in lower case inside a sentence. */
const IN_SENTENCE: Readonly<Record<string, string>> = { Today: "today", Tomorrow: "tomorrow", Yesterday: "yesterday" };

/**
 * "Added “Essay”, due tomorrow"; "…, due Friday"; "…, due Nov 4". Only the words today, tomorrow
 * and yesterday go into lower case: a weekday or a date lowered reads like the text as typed
 * ("due nov 4") instead of the formatted date the chips show.
 */
export function addedText(title: string, dueDate: string | null, today: string): string {
  if (!dueDate) return `Added “${title}”`;
  const day = relativeDay(dueDate, today);
  return `Added “${title}”, due ${IN_SENTENCE[day] ?? day}`;
}

/** The due-date chip: the relative day, and the short date when that says something else. */
export function dueChipText(dueDate: string, today: string): string {
  const label = relativeDay(dueDate, today);
  const short = dateFormats.short(dueDate);
  return label === short ? label : `${label}, ${short}`;
}

export function QuickAddDialog() {
  const { route } = useNavigation();
  const { settings } = useSettings();
  const { courses, courseById } = useCourses();
  const { quickAddOpen, setQuickAddOpen } = useQuickAdd();
  const toast = useToast();
  const open = quickAddOpen;
  const [line, setLine] = useState("");
  const [adding, setAdding] = useState(false);
  const [editorDefaults, setEditorDefaults] = useState<Partial<AssignmentForm> | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const card = useRef<HTMLDivElement>(null);
  const today = todayString();

  const activeCourses = useMemo(() => courses.filter((c) => !c.archived), [courses]);
  const routeCourse = route.name === "course" ? route.id : null;
  const parsed: ParsedQuickAdd = quickParse(line, activeCourses, today);
  const courseId = parsed.courseId ?? routeCourse;
  const course = courseId === null ? undefined : courseById.get(courseId);

  const close = () => setQuickAddOpen(false);

  // Like every dialog: Tab stays inside, Escape closes, and the focus goes back where it was.
  useFocusLayer(card, { active: open, modal: true, onKey: dialogKeys(close) });

  useEffect(() => {
    if (!open) return;
    // "More options" hands the line to the full editor: its script is on its way while the line is typed.
    void AssignmentEditorDialog.preload();
    setLine("");
    setAdding(false);
    const timer = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [open]);

  const add = async () => {
    if (!parsed.title || adding) return;
    setAdding(true);
    const { enabled, defaultReminderMinutes } = settings.notifications;
    try {
      await insertAssignment({
        title: parsed.title,
        courseId,
        kind: parsed.kind,
        dueDate: parsed.dueDate,
        dueTime: parsed.dueTime,
        priority: parsed.priority,
        reminderMinutes: enabled && parsed.dueDate ? defaultReminderMinutes : null,
      });
      toast.show(addedText(parsed.title, parsed.dueDate, today));
      close();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setAdding(false);
    }
  };

  const moreOptions = () => {
    setEditorDefaults({
      title: parsed.title,
      courseId,
      dueDate: parsed.dueDate ?? "",
      dueTime: parsed.dueTime ?? "",
      kind: parsed.kind,
      priority: parsed.priority,
    });
    close();
  };

  return (
    <>
      {open &&
        createPortal(
          <div
            className="overlay quick-add-overlay"
            onMouseDown={(e) => {
              if (e.target === e.currentTarget) close();
            }}
          >
            <div ref={card} className="quick-add" role="dialog" aria-modal="true" aria-label="Quick add">
              <input
                ref={input}
                value={line}
                dir="auto"
                placeholder={QUICK_ADD_PLACEHOLDER}
                aria-label="Describe the assignment"
                spellCheck={false}
                onChange={(e) => setLine(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter") {
                    e.preventDefault();
                    void add();
                  }
                }}
              />
              <div className="quick-add-preview">
                {parsed.title === "" ? (
                  <span className="faint grow">{QUICK_ADD_HINT}</span>
                ) : (
                  <div className="chips">
                    <span className="chip accent title-chip" title={parsed.title}>
                      {parsed.title}
                    </span>
                    {course ? (
                      <span className="chip">
                        <span className="swatch" style={{ background: course.color }} />
                        {course.code || course.name}
                      </span>
                    ) : (
                      <span className="chip">No course</span>
                    )}
                    {parsed.dueDate && <span className="chip">{dueChipText(parsed.dueDate, today)}</span>}
                    {parsed.dueTime && <span className="chip">{dateFormats.time(parsed.dueTime)}</span>}
                    {parsed.kind !== "assignment" && <span className="chip">{KIND_LABELS[parsed.kind]}</span>}
                    {parsed.priority > 1 && (
                      <span className={parsed.priority === 3 ? "chip red" : "chip amber"}>{PRIORITY_LABELS[parsed.priority]}</span>
                    )}
                  </div>
                )}
                <button type="button" className="link-btn" onClick={moreOptions}>
                  More options
                </button>
                <span className="kbd" aria-label="Return to add">
                  ↩
                </span>
              </div>
            </div>
          </div>,
          document.body,
        )}
      <AssignmentEditorDialog
        open={editorDefaults !== null}
        onClose={() => setEditorDefaults(null)}
        defaults={editorDefaults ?? undefined}
      />
    </>
  );
}
