// The dialog that adds or edits one assignment. Existing assignments save while typing; a new one
// keeps its unsaved form as a draft until it is added or discarded.
import { useEffect, useId, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { useCourses, useNavigation, useSettings } from "../../context";
import { errorMessage, useAutosave, useQuery } from "../../data";
import { clearDraftStatement, DRAFT_RESTORED_TEXT, loadDraft, useEditorDraft } from "../../settings";
import { Button, Field, Input, Modal, NumberInput, Select, Textarea, useToast } from "../../ui";
import {
  insertAssignment,
  listCategories,
  saveAssignmentEdit,
  type AssignmentEdit,
} from "../../data/entities";
import { ASSIGNMENT_KINDS, KIND_LABELS, PRIORITY_LABELS, type AssignmentKind } from "../../data/entities";
import { earnedError, minutesError, possibleError } from "./numberChecks";
import { SaveStatus } from "./SaveStatus";
import type { Assignment } from "../../data/entities";
import { useAssignmentActions } from "./useAssignmentActions";
import "../../features/courses/courses.css";

export interface AssignmentForm {
  title: string;
  courseId: number | null;
  categoryId: number | null;
  kind: AssignmentKind;
  dueDate: string;
  dueTime: string;
  priority: number;
  estimatedMinutes: number | null;
  notes: string;
  pointsPossible: number | null;
  pointsEarned: number | null;
  extraCredit: boolean;
  excluded: boolean;
  reminderMinutes: number | null;
}

export const REMINDER_OPTIONS: readonly { label: string; minutes: number | null }[] = [
  { label: "None", minutes: null },
  { label: "1 hour before", minutes: 60 },
  { label: "3 hours before", minutes: 180 },
  { label: "1 day before", minutes: 1440 },
  { label: "2 days before", minutes: 2880 },
  { label: "1 week before", minutes: 10080 },
];

export const DRAFT_NAME = "new-assignment";
export const NAME_ERROR = "Give it a name.";
export const MAX_ERROR = "Add the maximum marks so the grade can be calculated.";

export function blankAssignmentForm(notifications: { enabled: boolean; defaultReminderMinutes: number | null }): AssignmentForm {
  return {
    title: "",
    courseId: null,
    categoryId: null,
    kind: "assignment",
    dueDate: "",
    dueTime: "",
    priority: 1,
    estimatedMinutes: null,
    notes: "",
    pointsPossible: null,
    pointsEarned: null,
    extraCredit: false,
    excluded: false,
    reminderMinutes: notifications.enabled ? notifications.defaultReminderMinutes : null,
  };
}

export function formFromAssignment(a: Assignment): AssignmentForm {
  return {
    title: a.title,
    courseId: a.courseId,
    categoryId: a.categoryId,
    kind: a.kind,
    dueDate: a.dueDate ?? "",
    dueTime: a.dueTime ?? "",
    priority: a.priority,
    estimatedMinutes: a.estimatedMinutes,
    notes: a.notes,
    pointsPossible: a.pointsPossible,
    pointsEarned: a.pointsEarned,
    extraCredit: Boolean(a.extraCredit),
    excluded: Boolean(a.excluded),
    reminderMinutes: a.reminderMinutes,
  };
}

export function maxMarksError(form: Pick<AssignmentForm, "pointsEarned" | "pointsPossible">): string | null {
  return form.pointsEarned !== null && !form.pointsPossible ? MAX_ERROR : null;
}

export interface AssignmentFormErrors {
  estimatedMinutes: string | null;
  pointsEarned: string | null;
  pointsPossible: string | null;
}

/** The number fields' refusals; a negative mark is refused, never turned into 0. */
export function numberErrors(form: AssignmentForm): AssignmentFormErrors {
  return {
    estimatedMinutes: minutesError(form.estimatedMinutes),
    pointsEarned: earnedError(form.pointsEarned) ?? maxMarksError(form),
    pointsPossible: possibleError(form.pointsPossible),
  };
}

export function isFormValid(form: AssignmentForm): boolean {
  const errors = numberErrors(form);
  return form.title.trim() !== "" && Object.values(errors).every((e) => e === null);
}

/** The whole form as the editor stores it: empty date and time as none, flags as 0/1. */
export function editOf(form: AssignmentForm): AssignmentEdit {
  return {
    title: form.title.trim(),
    courseId: form.courseId,
    categoryId: form.categoryId,
    kind: form.kind,
    dueDate: form.dueDate || null,
    dueTime: form.dueTime || null,
    priority: form.priority,
    estimatedMinutes: form.estimatedMinutes,
    notes: form.notes,
    pointsEarned: form.pointsEarned,
    pointsPossible: form.pointsPossible,
    extraCredit: form.extraCredit ? 1 : 0,
    excluded: form.excluded ? 1 : 0,
    reminderMinutes: form.reminderMinutes,
  };
}

function hasDraftContent(form: Pick<AssignmentForm, "title" | "notes">): boolean {
  return form.title.trim() !== "" || form.notes.trim() !== "";
}

export interface AssignmentEditorProps {
  open: boolean;
  onClose: () => void;
  /** The assignment to edit; null or absent for a new one. */
  assignment?: Assignment | null;
  /** Laid over the blank form of a new assignment. */
  defaults?: Partial<AssignmentForm>;
}

export function AssignmentEditor({ open, onClose, assignment = null, defaults }: AssignmentEditorProps) {
  const { navigate } = useNavigation();
  const { settings } = useSettings();
  const { courses } = useCourses();
  const toast = useToast();
  const { remove } = useAssignmentActions();
  const id = useId();
  const isNew = assignment === null;
  const notifications = settings.notifications;

  const [form, setForm] = useState<AssignmentForm>(() => blankAssignmentForm(notifications));
  const [session, setSession] = useState(0);
  const [restored, setRestored] = useState(false);
  const [attempted, setAttempted] = useState(false);
  const [adding, setAdding] = useState(false);
  // The course the form opened with stays choosable even when it is archived (new work from an
  // archived course's page, or a restored draft).
  const [ownCourseId, setOwnCourseId] = useState<number | null>(null);
  // Guards against a second add (a repeated Enter) before the busy state has rendered.
  const addingNow = useRef(false);

  const latestDefaults = useRef(defaults);
  latestDefaults.current = defaults;

  useEffect(() => {
    if (!open) return;
    let live = true;
    setAttempted(false);
    setRestored(false);
    setAdding(false);
    addingNow.current = false;
    draft.start();
    if (assignment) {
      setOwnCourseId(assignment.courseId);
      setForm(formFromAssignment(assignment));
      setSession((n) => n + 1);
      return;
    }
    const start = { ...blankAssignmentForm(notifications), ...latestDefaults.current };
    setForm(start);
    setOwnCourseId(start.courseId);
    setSession((n) => n + 1);
    if (!latestDefaults.current?.title) {
      loadDraft<Partial<AssignmentForm>>(DRAFT_NAME)
        .then((draft) => {
          if (!live || !draft || typeof draft !== "object" || !hasDraftContent({ title: draft.title ?? "", notes: draft.notes ?? "" })) return;
          const restoredForm = { ...blankAssignmentForm(notifications), ...draft };
          setForm(restoredForm);
          setOwnCourseId(restoredForm.courseId);
          setRestored(true);
          setSession((n) => n + 1);
        })
        .catch(() => undefined);
    }
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, assignment?.id]);

  const categories = useQuery(
    ["grade_categories"],
    () => (form.courseId === null ? Promise.resolve([]) : listCategories(form.courseId)),
    [form.courseId],
  );

  const valid = isFormValid(form);
  const errors = numberErrors(form);
  const nameError = (attempted || !isNew) && form.title.trim() === "" ? NAME_ERROR : null;

  const edit = useAutosave(
    form,
    // One statement that needs no read first: a flush as the page goes sends it at once.
    (value: AssignmentForm) => (assignment ? saveAssignmentEdit(assignment.id, editOf(value)) : Promise.resolve()),
    { enabled: open && !isNew && valid, baselineKey: `edit:${assignment?.id ?? ""}:${session}` },
  );

  const draft = useEditorDraft(DRAFT_NAME, form, { enabled: open && isNew && hasDraftContent(form), session });

  const close = () => {
    edit.flush();
    draft.flush();
    onClose();
  };

  const set = <K extends keyof AssignmentForm>(key: K, value: AssignmentForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const add = async () => {
    setAttempted(true);
    if (!valid || addingNow.current) return;
    addingNow.current = true;
    setAdding(true);
    draft.end();
    try {
      // The marks go in with the new row and the draft goes with the same write: a failure leaves
      // nothing behind, so adding again cannot make a second copy.
      await insertAssignment(
        { ...editOf(form), extraCredit: form.extraCredit, excluded: form.excluded },
        { alongside: [clearDraftStatement(DRAFT_NAME)] },
      );
      addingNow.current = false;
      setAdding(false);
      onClose();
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
    onClose();
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (isNew) void add();
  };

  // Enter in a single-line field adds the new assignment. Handled here rather than by implicit
  // submission, which the web view skips when the form's submit button is not rendered.
  const onFormKeyDown = (e: KeyboardEvent<HTMLFormElement>) => {
    if (e.key !== "Enter" || e.nativeEvent.isComposing || e.shiftKey || e.altKey || e.ctrlKey || e.metaKey) return;
    const target = e.target as HTMLElement;
    if (!(target instanceof HTMLInputElement) || target.type === "checkbox") return;
    e.preventDefault();
    if (isNew) void add();
  };

  const courseOptions = courses.filter((c) => !c.archived || c.id === ownCourseId);
  const cats = categories.data ?? [];
  const noCourse = form.courseId === null;
  const noCategories = !noCourse && categories.data !== undefined && cats.length === 0;
  const f = (name: string) => `${id}-${name}`;

  const footer = isNew ? (
    <>
      {hasDraftContent(form) && <span className="save-status">Draft kept if you close this</span>}
      <span className="spacer" />
      <Button variant="ghost" onClick={() => void discard()}>
        Discard
      </Button>
      <Button variant="primary" busy={adding} onClick={() => void add()}>
        Add assignment
      </Button>
    </>
  ) : (
    <>
      <Button
        variant="quiet-danger"
        onClick={() => {
          edit.flush();
          // The toast and the log name the assignment as it reads now, a rename included.
          void remove({ ...assignment!, title: valid ? form.title.trim() : assignment!.title });
          onClose();
        }}
      >
        Delete
      </Button>
      <SaveStatus state={edit.state} error={edit.error} invalid={!valid} />
      <Button variant="primary" onClick={close}>
        Done
      </Button>
    </>
  );

  return (
    <Modal
      open={open}
      onClose={close}
      size="wide"
      title={isNew ? "New assignment" : "Edit assignment"}
      description={isNew && restored ? DRAFT_RESTORED_TEXT : undefined}
      footer={footer}
    >
      <form className="form-grid" onSubmit={submit} onKeyDown={onFormKeyDown} noValidate>
        <div className="span-2">
          <Field label="Name" htmlFor={f("title")} error={nameError}>
            <Input
              id={f("title")}
              value={form.title}
              placeholder="e.g. Lab report 3"
              aria-invalid={nameError ? true : undefined}
              onChange={(e) => set("title", e.target.value)}
            />
          </Field>
        </div>
        <Field label="Type" htmlFor={f("kind")}>
          <Select id={f("kind")} value={form.kind} onChange={(e) => set("kind", e.target.value as AssignmentKind)}>
            {ASSIGNMENT_KINDS.map((k) => (
              <option key={k} value={k}>
                {KIND_LABELS[k]}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Course" htmlFor={f("course")}>
          <Select
            id={f("course")}
            value={form.courseId === null ? "" : String(form.courseId)}
            onChange={(e) =>
              setForm((old) => ({ ...old, courseId: e.target.value === "" ? null : Number(e.target.value), categoryId: null }))
            }
          >
            <option value="">No course</option>
            {courseOptions.map((c) => (
              <option key={c.id} value={c.id}>
                {c.code ? `${c.code} — ${c.name}` : c.name}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Due date" htmlFor={f("date")}>
          <Input id={f("date")} type="date" value={form.dueDate} onChange={(e) => set("dueDate", e.target.value)} />
        </Field>
        <Field label="Due time" htmlFor={f("time")} hint="Optional">
          <Input id={f("time")} type="time" value={form.dueTime} onChange={(e) => set("dueTime", e.target.value)} />
        </Field>
        <Field label="Priority" htmlFor={f("priority")}>
          <Select id={f("priority")} value={String(form.priority)} onChange={(e) => set("priority", Number(e.target.value))}>
            {PRIORITY_LABELS.map((label, i) => (
              <option key={label} value={i}>
                {label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Estimated time (minutes)" htmlFor={f("estimate")} error={errors.estimatedMinutes}>
          <NumberInput
            id={f("estimate")}
            min={0}
            step={5}
            placeholder="e.g. 90"
            aria-invalid={errors.estimatedMinutes ? true : undefined}
            value={form.estimatedMinutes}
            onChange={(v) => set("estimatedMinutes", v)}
          />
        </Field>
        <Field
          label="Reminder"
          htmlFor={f("reminder")}
          hint={
            notifications.enabled ? undefined : (
              <button
                type="button"
                className="link-btn"
                onClick={() => {
                  close();
                  navigate({ name: "settings", section: "notifications" });
                }}
              >
                Turn on notifications in Settings
              </button>
            )
          }
        >
          <Select
            id={f("reminder")}
            value={form.reminderMinutes === null ? "" : String(form.reminderMinutes)}
            onChange={(e) => set("reminderMinutes", e.target.value === "" ? null : Number(e.target.value))}
          >
            {REMINDER_OPTIONS.map((o) => (
              <option key={o.label} value={o.minutes === null ? "" : o.minutes}>
                {o.label}
              </option>
            ))}
            {form.reminderMinutes !== null && !REMINDER_OPTIONS.some((o) => o.minutes === form.reminderMinutes) && (
              <option value={form.reminderMinutes}>{form.reminderMinutes} min before</option>
            )}
          </Select>
        </Field>
        <h3 className="form-heading">Grading</h3>
        <Field
          label="Grade category"
          htmlFor={f("category")}
          hint={noCourse ? "Choose a course first" : noCategories ? "This course totals points (no categories)" : undefined}
        >
          <Select
            id={f("category")}
            disabled={noCourse || cats.length === 0}
            value={form.categoryId === null ? "" : String(form.categoryId)}
            onChange={(e) => set("categoryId", e.target.value === "" ? null : Number(e.target.value))}
          >
            <option value="">{noCategories ? "—" : "Choose…"}</option>
            {cats.map((c) => (
              <option key={c.id} value={c.id}>
                {`${c.name} (${c.weight}%)`}
              </option>
            ))}
          </Select>
        </Field>
        <span />
        <Field label="Mark earned" htmlFor={f("earned")} hint="Leave blank until graded" error={errors.pointsEarned}>
          <NumberInput
            id={f("earned")}
            min={0}
            placeholder="Not graded"
            aria-invalid={errors.pointsEarned ? true : undefined}
            value={form.pointsEarned}
            onChange={(v) => set("pointsEarned", v)}
          />
        </Field>
        <Field label="Out of" htmlFor={f("possible")} error={errors.pointsPossible}>
          <NumberInput
            id={f("possible")}
            min={0}
            placeholder="e.g. 50"
            aria-invalid={errors.pointsPossible ? true : undefined}
            value={form.pointsPossible}
            onChange={(v) => set("pointsPossible", v)}
          />
        </Field>
        <label className="check-row">
          <input type="checkbox" checked={form.extraCredit} onChange={(e) => set("extraCredit", e.target.checked)} />
          Extra credit
        </label>
        <label className="check-row">
          <input type="checkbox" checked={form.excluded} onChange={(e) => set("excluded", e.target.checked)} />
          Don’t count toward grade
        </label>
        <div className="span-2">
          <Field label="Notes" htmlFor={f("notes")}>
            <Textarea
              id={f("notes")}
              value={form.notes}
              placeholder="Instructions, links, anything useful"
              onChange={(e) => set("notes", e.target.value)}
            />
          </Field>
        </div>
      </form>
    </Modal>
  );
}
