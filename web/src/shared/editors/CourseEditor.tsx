// The dialog that creates or edits a course with its grading categories. The form's rules are in
// ./courseForm, the loading and saving in ./useEditorSession.
import { X } from "lucide-react";
import { useId, useState, type FormEvent } from "react";
import { useCourses } from "../../context";
import { COURSE_COLORS, courseColorName, insertCourse, listCategories, saveCourse, type Course } from "../../data/entities";
import { DRAFT_RESTORED_TEXT } from "../../settings";
import { Button, Field, IconButton, Input, Modal, NumberInput, Select, SwatchGroup, Textarea, cls } from "../../ui";
import {
  adoptStoredIds,
  categoryTotal,
  COURSE_DRAFT_NAME,
  courseFormErrors,
  courseFormOf,
  courseFormValid,
  courseNameErrors,
  hasCourseDraft,
  NEW_COURSE_TEXT,
  newCourseForm,
  restoreCourseDraft,
  storedCategories,
  storedCourseFields,
  totalIsOff,
  type CategoryLineValues,
  type CourseFormValues,
} from "./courseForm";
import { weightError } from "./numberChecks";
import { SaveStatus } from "./SaveStatus";
import { useEditorSession } from "./useEditorSession";
import "./editors.css";

interface CategoryLine extends CategoryLineValues {
  key: number;
}

/** The form as the editor holds it: the fields, and the category lines with keys for the screen. */
interface CourseEditorForm {
  fields: CourseFormValues;
  cats: CategoryLine[];
}

let nextKey = 1;
const line = (c: Partial<CategoryLineValues> = {}): CategoryLine => ({
  key: nextKey++,
  id: c.id ?? null,
  name: c.name ?? "",
  weight: c.weight === undefined ? 0 : c.weight,
  dropLowest: c.dropLowest ?? 0,
});

const withoutKeys = (cats: readonly CategoryLine[]): CategoryLineValues[] => cats.map(({ key: _key, ...c }) => c);

export interface CourseEditorProps {
  open: boolean;
  onClose: () => void;
  course?: Course | null;
  /** Told the new course's id once it is created. */
  onCreated?: (id: number) => void;
}

export function CourseEditor({ open, onClose, course = null, onCreated }: CourseEditorProps) {
  const { courses } = useCourses();
  const id = useId();

  const session = useEditorSession({
    open,
    item: course,
    itemId: course?.id ?? null,
    draftName: COURSE_DRAFT_NAME,
    blank: (): CourseEditorForm => ({ fields: newCourseForm(courses), cats: [] }),
    restoresDraft: true,
    restore: (draft) => {
      const back = restoreCourseDraft(draft, newCourseForm(courses));
      return back && { fields: back.form, cats: back.cats.map((c) => line(c)) };
    },
    hasDraft: (form) => hasCourseDraft(form.fields),
    fromItem: (item) => ({ fields: courseFormOf(item), cats: [] }),
    completeItem: async (item) => {
      const stored = await listCategories(item.id);
      return (form) => ({ ...form, cats: stored.map((c) => line(c)) });
    },
    valid: (form) => courseFormValid(form.fields, form.cats),
    editValue: (form) => ({ form: form.fields, cats: withoutKeys(form.cats) }),
    // The stored draft's shape: the fields under "f", the lines under "cats".
    draftValue: (form) => ({ f: form.fields, cats: withoutKeys(form.cats) }),
    saveEdit: async (item, value, setForm) => {
      // The course and its categories as one write, handed over before the first await.
      await saveCourse(item.id, storedCourseFields(value.form), storedCategories(value.cats));
      if (value.cats.some((c) => typeof c.id !== "number")) {
        const stored = await listCategories(item.id);
        setForm((form) => ({ ...form, cats: adoptStoredIds(form.cats, stored) }));
      }
    },
    add: (form, alongside) => insertCourse(form.fields, storedCategories(form.cats), { alongside }),
    onAdded: onCreated,
    onClose,
  });
  const { isNew, edit, close, setForm } = session;
  const form = session.form.fields;
  const cats = session.form.cats;

  const valid = courseFormValid(form, cats);
  const errors = courseFormErrors(form, cats);
  const showErrors = session.attempted || !isNew;
  const { name: nameError, categories: catError } = courseNameErrors(form, cats, showErrors);
  const hasDraft = hasCourseDraft(form);

  const set = <K extends keyof CourseFormValues>(key: K, value: CourseFormValues[K]) =>
    setForm((f) => ({ ...f, fields: { ...f.fields, [key]: value } }));
  const setCats = (change: (list: CategoryLine[]) => CategoryLine[]) => setForm((f) => ({ ...f, cats: change(f.cats) }));
  const setCat = (key: number, patch: Partial<CategoryLineValues>) =>
    setCats((list) => list.map((c) => (c.key === key ? { ...c, ...patch } : c)));
  const [addedCategory, setAddedCategory] = useState<number | null>(null);
  const total = categoryTotal(cats);
  const off = totalIsOff(total);
  const f = (name: string) => `${id}-${name}`;

  const footer = isNew ? (
    <>
      {hasDraft && <span className="save-status">Draft kept if you close this</span>}
      <span className="spacer" />
      <Button variant="ghost" onClick={() => void session.discard()}>
        Discard
      </Button>
      <Button variant="primary" busy={session.adding} onClick={() => void session.add()}>
        Create course
      </Button>
    </>
  ) : (
    <>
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
      title={isNew ? "New course" : "Edit course"}
      description={isNew ? (session.restored ? DRAFT_RESTORED_TEXT : NEW_COURSE_TEXT) : undefined}
      footer={footer}
    >
      <form
        className="form-grid"
        noValidate
        onSubmit={(e: FormEvent) => {
          e.preventDefault();
          if (isNew) void session.add();
        }}
      >
        <Field label="Course code" htmlFor={f("code")}>
          <Input id={f("code")} value={form.code} placeholder="e.g. BIOL 186" onChange={(e) => set("code", e.target.value)} />
        </Field>
        <Field label="Name" htmlFor={f("name")} error={nameError}>
          <Input
            id={f("name")}
            value={form.name}
            placeholder="e.g. Introduction to Cell Biology"
            aria-invalid={nameError ? true : undefined}
            onChange={(e) => set("name", e.target.value)}
          />
        </Field>
        <Field label="Term" htmlFor={f("term")}>
          <Input id={f("term")} value={form.term} placeholder="e.g. Fall 2026" onChange={(e) => set("term", e.target.value)} />
        </Field>
        <Field label="Instructor" htmlFor={f("instructor")}>
          <Input id={f("instructor")} value={form.instructor} placeholder="Optional" onChange={(e) => set("instructor", e.target.value)} />
        </Field>
        <Field label="Units" htmlFor={f("credits")} error={errors.credits}>
          <NumberInput
            id={f("credits")}
            min={0}
            step={0.5}
            aria-invalid={errors.credits ? true : undefined}
            value={form.credits}
            onChange={(v) => set("credits", v)}
          />
        </Field>
        <Field
          label="Target grade (%)"
          htmlFor={f("target")}
          hint="Used to show what you need on remaining work"
          error={errors.targetGrade}
        >
          <NumberInput
            id={f("target")}
            min={0}
            max={100}
            placeholder="e.g. 85"
            aria-invalid={errors.targetGrade ? true : undefined}
            value={form.targetGrade}
            onChange={(v) => set("targetGrade", v)}
          />
        </Field>
        <div className="span-2">
          <Field label="Colour">
            <SwatchGroup
              label="Course colour"
              itemClass="swatch-choice"
              swatches={COURSE_COLORS.map((color) => ({ value: color, label: courseColorName(color), background: color }))}
              value={form.color}
              onChange={(color) => set("color", color)}
            />
          </Field>
        </div>
        <div className="span-2">
          <Field
            label="Grading categories"
            hint="From the syllabus, e.g. Labs 20%, Midterm 30%, Final 50%. Leave empty if the course simply totals points."
          >
            <div className="category-list">
              {cats.map((c) => (
                <div key={c.key} className="category-line">
                  <Input
                    value={c.name}
                    placeholder="Category"
                    aria-label="Category"
                    // The line just added is where the student types next.
                    autoFocus={c.key === addedCategory}
                    aria-invalid={showErrors && c.name.trim() === "" ? true : undefined}
                    onChange={(e) => setCat(c.key, { name: e.target.value })}
                  />
                  <NumberInput
                    min={0}
                    aria-label="Weight percent"
                    aria-invalid={weightError(c.weight) ? true : undefined}
                    value={c.weight}
                    onChange={(v) => setCat(c.key, { weight: v })}
                  />
                  <Select
                    aria-label="Drop lowest"
                    value={String(c.dropLowest)}
                    onChange={(e) => setCat(c.key, { dropLowest: Number(e.target.value) })}
                  >
                    <option value="0">Drop none</option>
                    <option value="1">Drop lowest 1</option>
                    <option value="2">Drop lowest 2</option>
                    <option value="3">Drop lowest 3</option>
                  </Select>
                  <IconButton label="Remove category" size="sm" onClick={() => setCats((list) => list.filter((x) => x.key !== c.key))}>
                    <X size={14} />
                  </IconButton>
                </div>
              ))}
              {cats.length > 0 && (
                <div className={cls("faint", off && "tone-warn")}>
                  {`Total ${total}%`}
                  {off && " — usually 100%"}
                </div>
              )}
              {cats.length > 0 && !isNew && (
                <div className="faint">Removing a category keeps its marks; those assessments become uncategorised.</div>
              )}
              {catError && (
                <div className="field-error" role="alert">
                  {catError}
                </div>
              )}
              {errors.weights && (
                <div className="field-error" role="alert">
                  {errors.weights}
                </div>
              )}
              <div>
                <Button
                  size="sm"
                  onClick={() => {
                    const added = line();
                    setAddedCategory(added.key);
                    setCats((list) => [...list, added]);
                  }}
                >
                  Add category
                </Button>
              </div>
            </div>
          </Field>
        </div>
        <div className="span-2">
          <Field label="Syllabus notes" htmlFor={f("syllabus")} hint="Paste key policies, office hours, or the outline">
            <Textarea id={f("syllabus")} value={form.syllabus} onChange={(e) => set("syllabus", e.target.value)} />
          </Field>
        </div>
        <button type="submit" hidden aria-hidden tabIndex={-1} />
      </form>
    </Modal>
  );
}
