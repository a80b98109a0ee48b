// The dialog that adds or edits one assignment. Existing assignments save while typing; a new one
// keeps its unsaved form as a draft until it is added or discarded. The form's rules are in
// ./assignmentForm, the loading and saving in ./useEditorSession.
import { useId, type FormEvent, type KeyboardEvent } from "react";
import { useCourses, useNavigation, useSettings } from "../../context";
import { useQuery } from "../../data";
import {
  ASSIGNMENT_KINDS,
  insertAssignment,
  KIND_LABELS,
  listCategories,
  PRIORITY_LABELS,
  saveAssignmentEdit,
  type Assignment,
  type AssignmentKind,
} from "../../data/entities";
import { DRAFT_RESTORED_TEXT } from "../../settings";
import { Button, Field, Input, Modal, NumberInput, Select, Textarea } from "../../ui";
import {
  blankAssignmentForm,
  categoryHint,
  courseChoices,
  DRAFT_NAME,
  editOf,
  extraReminderChoice,
  formFromAssignment,
  hasDraftContent,
  isFormValid,
  nameError as nameRefusal,
  dueDateError,
  numberErrors,
  REMINDER_OPTIONS,
  restoreAssignmentDraft,
  type AssignmentForm,
} from "./assignmentForm";
import { SaveStatus } from "./SaveStatus";
import { useAssignmentActions } from "./useAssignmentActions";
import { useEditorSession } from "./useEditorSession";
import "./editors.css";

export interface AssignmentEditorProps {
  open: boolean;
  onClose: () => void;
  /** The assignment to edit; null or absent for a new one. */
  assignment?: Assignment | null;
  /** Laid over the blank form of a new assignment. */
  defaults?: Partial<AssignmentForm>;
}

export function AssignmentEditor({ open, onClose, assignment = null, defaults }: AssignmentEditorProps) {
  const { settings } = useSettings();
  const { courses } = useCourses();
  const { navigate } = useNavigation();
  const { remove } = useAssignmentActions();
  const id = useId();
  const notifications = settings.notifications;

  const session = useEditorSession({
    open,
    item: assignment,
    itemId: assignment?.id ?? null,
    draftName: DRAFT_NAME,
    blank: () => ({ ...blankAssignmentForm(notifications), ...defaults }),
    // A form the opener filled in (quick add) is not replaced by an older draft.
    restoresDraft: !defaults?.title,
    restore: (draft) => restoreAssignmentDraft(draft, blankAssignmentForm(notifications)),
    hasDraft: hasDraftContent,
    fromItem: formFromAssignment,
    valid: isFormValid,
    editValue: (form) => form,
    draftValue: (form) => form,
    // One statement that needs no read first: a flush as the page goes sends it at once.
    saveEdit: (item, value) => saveAssignmentEdit(item.id, editOf(value)),
    // The marks go in with the new row, and the draft's removal with the same write.
    add: (form, alongside) => insertAssignment({ ...editOf(form), extraCredit: form.extraCredit, excluded: form.excluded }, { alongside }),
    onClose,
  });
  const { form, setForm, isNew, edit, close } = session;

  const categories = useQuery(
    ["grade_categories"],
    () => (form.courseId === null ? Promise.resolve([]) : listCategories(form.courseId)),
    [form.courseId],
  );

  const valid = isFormValid(form);
  const errors = numberErrors(form);
  const dateError = dueDateError(form);
  const nameError = nameRefusal(form, session.attempted || !isNew);

  const set = <K extends keyof AssignmentForm>(key: K, value: AssignmentForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (isNew) void session.add();
  };

  // Enter in a single-line field adds the new assignment. Handled here rather than by implicit
  // submission, which the web view skips when the form's submit button is not rendered.
  const onFormKeyDown = (e: KeyboardEvent<HTMLFormElement>) => {
    if (e.key !== "Enter" || e.nativeEvent.isComposing || e.shiftKey || e.altKey || e.ctrlKey || e.metaKey) return;
    const target = e.target as HTMLElement;
    if (!(target instanceof HTMLInputElement) || target.type === "checkbox") return;
    e.preventDefault();
    if (isNew) void session.add();
  };

  const courseOptions = courseChoices(courses, session.opened?.courseId ?? null);
  const cats = categories.data ?? [];
  const noCourse = form.courseId === null;
  const noCategories = !noCourse && categories.data !== undefined && cats.length === 0;
  const extraReminder = extraReminderChoice(form.reminderMinutes);
  const f = (name: string) => `${id}-${name}`;

  const footer = isNew ? (
    <>
      {hasDraftContent(form) && <span className="save-status">Draft kept if you close this</span>}
      <span className="spacer" />
      <Button variant="ghost" onClick={() => void session.discard()}>
        Discard
      </Button>
      <Button variant="primary" busy={session.adding} onClick={() => void session.add()}>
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
      description={isNew && session.restored ? DRAFT_RESTORED_TEXT : undefined}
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
        <Field label="Due date" htmlFor={f("date")} error={dateError}>
          <Input
            id={f("date")}
            type="date"
            value={form.dueDate}
            aria-invalid={dateError ? true : undefined}
            onChange={(e) => set("dueDate", e.target.value)}
          />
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
            {extraReminder !== null && <option value={extraReminder}>{extraReminder} min before</option>}
          </Select>
        </Field>
        <h3 className="form-heading">Grading</h3>
        <Field
          label="Grade category"
          htmlFor={f("category")}
          hint={categoryHint(form.courseId, categories.data)}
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
