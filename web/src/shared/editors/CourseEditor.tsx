// The dialog that creates or edits a course with its grading categories.
import { X } from "lucide-react";
import { useEffect, useId, useState, type FormEvent } from "react";
import { useCourses } from "../../context";
import { errorMessage, useAutosave } from "../../data";
import { roundTo } from "../../engines/grading/round";
import { clearDraftStatement, DRAFT_RESTORED_TEXT, loadDraft, useEditorDraft } from "../../settings";
import { Button, Field, IconButton, Input, Modal, NumberInput, Select, Textarea, cls, useToast } from "../../ui";
import { defaultTerm, nextCourseColor } from "../../features/courses/courseList";
import {
  insertCourse,
  listCategories,
  saveCourse,
  type CategoryDraft,
  type CourseForm,
} from "../../data/entities";
import { COURSE_COLORS } from "../../data/entities";
import { targetError, unitsError, weightError } from "./numberChecks";
import { SaveStatus } from "./SaveStatus";
import type { Course, GradeCategory } from "../../data/entities";
import "../../features/courses/courses.css";

/** The editor always holds every field the new-course form can set. */
export type CourseFormValues = Required<CourseForm>;

export const COURSE_DRAFT_NAME = "new-course";
export const COURSE_NAME_ERROR = "Add the course name.";
export const CATEGORY_NAME_ERROR = "Every category needs a name.";
export const NEW_COURSE_TEXT = "You can add assignments, grading and materials after creating it.";

export function categoryTotal(cats: readonly { weight: number | null }[]): number {
  return roundTo(
    cats.reduce((s, c) => s + (c.weight ?? 0), 0),
    2,
  );
}

/** A weight left empty counts as 0; one typed below 0 is refused, never raised to 0. */
export interface CategoryLineValues extends Omit<CategoryDraft, "weight"> {
  weight: number | null;
}

export interface CourseFormErrors {
  credits: string | null;
  targetGrade: string | null;
  weights: string | null;
}

export function courseFormErrors(form: CourseFormValues, cats: readonly Pick<CategoryLineValues, "weight">[]): CourseFormErrors {
  return {
    credits: unitsError(form.credits),
    targetGrade: targetError(form.targetGrade),
    weights: cats.map((c) => weightError(c.weight)).find((e) => e !== null) ?? null,
  };
}

export function courseFormValid(form: CourseFormValues, cats: readonly Pick<CategoryLineValues, "name" | "weight">[]): boolean {
  const errors = courseFormErrors(form, cats);
  return form.name.trim() !== "" && cats.every((c) => c.name.trim() !== "") && Object.values(errors).every((e) => e === null);
}

/** The lines as stored: an empty weight is 0. */
export function storedCategories(cats: readonly CategoryLineValues[]): CategoryDraft[] {
  return cats.map((c) => ({ id: c.id ?? null, name: c.name, weight: c.weight ?? 0, dropLowest: c.dropLowest }));
}

interface CategoryLine extends CategoryLineValues {
  key: number;
}

let nextKey = 1;
const line = (c: Partial<CategoryLineValues> = {}): CategoryLine => ({
  key: nextKey++,
  id: c.id ?? null,
  name: c.name ?? "",
  weight: c.weight === undefined ? 0 : c.weight,
  dropLowest: c.dropLowest ?? 0,
});

function formOf(course: Course): CourseFormValues {
  return {
    code: course.code,
    name: course.name,
    term: course.term,
    instructor: course.instructor,
    credits: course.credits,
    color: course.color,
    targetGrade: course.targetGrade,
    syllabus: course.syllabus,
  };
}

export interface CourseEditorProps {
  open: boolean;
  onClose: () => void;
  course?: Course | null;
  /** Told the new course's id once it is created. */
  onCreated?: (id: number) => void;
}

export function CourseEditor({ open, onClose, course = null, onCreated }: CourseEditorProps) {
  const { courses } = useCourses();
  const toast = useToast();
  const id = useId();
  const isNew = course === null;
  const [form, setForm] = useState<CourseFormValues>(() => newCourseForm());
  const [cats, setCats] = useState<CategoryLine[]>([]);
  const [session, setSession] = useState(0);
  const [restored, setRestored] = useState(false);
  const [attempted, setAttempted] = useState(false);
  const [creating, setCreating] = useState(false);
  // An existing course saves only once its stored categories are in the form: saving before
  // would take the empty list for a wish to remove them all.
  const [ready, setReady] = useState(false);

  function newCourseForm(): CourseFormValues {
    return {
      code: "",
      name: "",
      term: defaultTerm(courses),
      instructor: "",
      credits: 1.5,
      color: nextCourseColor(courses),
      targetGrade: null,
      syllabus: "",
    };
  }

  useEffect(() => {
    if (!open) return;
    let live = true;
    setAttempted(false);
    setRestored(false);
    setCreating(false);
    setReady(false);
    draft.start();
    if (course) {
      setForm(formOf(course));
      setCats([]);
      listCategories(course.id)
        .then((stored: GradeCategory[]) => {
          if (!live) return;
          setCats(stored.map((c) => line(c)));
          setSession((n) => n + 1);
          setReady(true);
        })
        .catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" }));
    } else {
      setForm(newCourseForm());
      setCats([]);
      setSession((n) => n + 1);
      loadDraft<{ f?: Partial<CourseFormValues>; cats?: Partial<CategoryDraft>[] }>(COURSE_DRAFT_NAME)
        .then((draft) => {
          const f = draft?.f;
          if (!live || !f || !((f.name ?? "").trim() || (f.code ?? "").trim())) return;
          setForm({ ...newCourseForm(), ...f });
          setCats((Array.isArray(draft.cats) ? draft.cats : []).map((c) => line({ ...c, id: null })));
          setRestored(true);
          setSession((n) => n + 1);
        })
        .catch(() => undefined);
    }
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, course?.id]);

  const valid = courseFormValid(form, cats);
  const errors = courseFormErrors(form, cats);
  const showErrors = attempted || !isNew;
  const nameError = showErrors && form.name.trim() === "" ? COURSE_NAME_ERROR : null;
  const catError = showErrors && cats.some((c) => c.name.trim() === "") ? CATEGORY_NAME_ERROR : null;

  const edit = useAutosave(
    { form, cats: cats.map(({ key: _key, ...c }) => c) },
    async (value: { form: CourseFormValues; cats: CategoryLineValues[] }) => {
      if (!course) return;
      // The course and its categories as one write, handed over before the first await.
      await saveCourse(course.id, { ...value.form, code: value.form.code.trim(), name: value.form.name.trim() }, storedCategories(value.cats));
      if (value.cats.some((c) => typeof c.id !== "number")) {
        const stored = await listCategories(course.id);
        setCats((list) => list.map((c, i) => (typeof c.id === "number" || !stored[i] ? c : { ...c, id: stored[i]!.id })));
      }
    },
    { enabled: open && ready && !isNew && valid, baselineKey: `edit:${course?.id ?? ""}:${session}` },
  );

  const hasDraft = form.name.trim() !== "" || form.code.trim() !== "";
  const draft = useEditorDraft(
    COURSE_DRAFT_NAME,
    { f: form, cats: cats.map(({ key: _key, ...c }) => c) },
    { enabled: open && isNew && hasDraft, session },
  );

  const close = () => {
    edit.flush();
    draft.flush();
    onClose();
  };

  const create = async () => {
    setAttempted(true);
    if (!valid || creating) return;
    setCreating(true);
    draft.end();
    try {
      // The draft goes in the same write: a failure leaves nothing, so creating again makes one course.
      const newId = await insertCourse(form, storedCategories(cats), { alongside: [clearDraftStatement(COURSE_DRAFT_NAME)] });
      setCreating(false);
      onCreated?.(newId);
      onClose();
    } catch (e) {
      draft.resume();
      setCreating(false);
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

  const set = <K extends keyof CourseFormValues>(key: K, value: CourseFormValues[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setCat = (key: number, patch: Partial<CategoryLineValues>) =>
    setCats((list) => list.map((c) => (c.key === key ? { ...c, ...patch } : c)));
  const total = categoryTotal(cats);
  const off = Math.abs(total - 100) > 0.01;
  const f = (name: string) => `${id}-${name}`;

  const footer = isNew ? (
    <>
      {hasDraft && <span className="save-status">Draft kept if you close this</span>}
      <span className="spacer" />
      <Button variant="ghost" onClick={() => void discard()}>
        Discard
      </Button>
      <Button variant="primary" busy={creating} onClick={() => void create()}>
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
      description={isNew ? (restored ? DRAFT_RESTORED_TEXT : NEW_COURSE_TEXT) : undefined}
      footer={footer}
    >
      <form
        className="form-grid"
        noValidate
        onSubmit={(e: FormEvent) => {
          e.preventDefault();
          if (isNew) void create();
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
            <div className="swatches" role="radiogroup" aria-label="Course colour">
              {COURSE_COLORS.map((color) => (
                <button
                  key={color}
                  type="button"
                  role="radio"
                  aria-checked={form.color.toLowerCase() === color.toLowerCase()}
                  aria-label={color}
                  className="swatch-choice"
                  style={{ background: color }}
                  onClick={() => set("color", color)}
                />
              ))}
            </div>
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
              {catError && <div className="field-error">{catError}</div>}
              {errors.weights && <div className="field-error">{errors.weights}</div>}
              <div>
                <Button size="sm" onClick={() => setCats((list) => [...list, line()])}>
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
