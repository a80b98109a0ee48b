// One course's grade: the current grade, what is secured, the projection, what a target needs,
// the course's grading options and every assessment with its mark.
import { useState } from "react";
import { errorMessage, useAutosavedFields, useQuery } from "../../data";
import { AssignmentEditor } from "../editors/AssignmentEditor";
import type { AssignmentForm } from "../editors/assignmentForm";
import { CourseEditor } from "../editors/CourseEditor";
import { listAssignments, listCategories, recordMark, updateCourse, type CoursePatch } from "../../data/entities";
import { averageError, CALCULATOR_RANGE, markError, markIsValid, targetError } from "../editors/numberChecks";
import type { Assignment, Course } from "../../data/entities";
import { dateFormats, todayString } from "../../lib/dates";
import { Button, EmptyState, Field, NumberInput, Segmented, Select, Skeleton, cls, useToast } from "../../ui";
import {
  ASSESSMENT_STATUS_LABELS,
  categoriesWithoutWork,
  courseGrades,
  fixedNumber,
  fixedPercent,
  neededForTarget,
  projectAtPace,
  projectWithAverage,
  shortNumber,
  type AssessmentResult,
  type CategoryResult,
  type GradeResult,
  type TargetNeed,
  withoutWorkNote,
} from "../../engines/grading/gradeMath";
import { letterFor } from "../../engines/grading/scales";
import { useLetterScale } from "./useLetterScale";
import "./grades.css";

export { MARK_ERROR, MARK_TOO_HIGH, markIsValid } from "../editors/numberChecks";
export const SETUP_TEXT =
  "Enter the weights from your syllabus (e.g. Labs 20%, Midterm 30%, Final 50%), then record marks as you get them back.";
export const DEFAULT_ASSUMED_AVERAGE = 75;

const FAINT_STATUSES = new Set(["dropped", "excluded", "ungraded", "needs-max", "uncategorized"]);

export function targetNote(need: TargetNeed, result: GradeResult, decimals: number): string {
  switch (need.kind) {
    case "secured":
      return "Already secured, even with zeros on the rest.";
    case "needed":
      return `Average ${fixedPercent(need.percent, decimals)} on the remaining ${shortNumber(result.remainingWeight, 1)}%`;
    default:
      return need.percent === null
        ? "No graded work left to reach it."
        : `Would need ${fixedPercent(need.percent, decimals)} on the remaining work.`;
  }
}

function clamp100(x: number): number {
  return Math.max(0, Math.min(100, x));
}

/** The unrounded value for a tooltip, where the shown one is cut or written short. */
function exactPercent(x: number | null | undefined): string | undefined {
  return x === null || x === undefined ? undefined : `${x}%`;
}

function Figure({
  label,
  value,
  note,
  badge,
  exact,
}: {
  label: string;
  value: React.ReactNode;
  note: React.ReactNode;
  badge?: string;
  exact?: string;
}) {
  return (
    <div className="figure">
      <span className="figure-label">
        {label}
        {badge && <span className="chip accent figure-badge">{badge}</span>}
      </span>
      <span className="figure-value" title={exact}>
        {value}
      </span>
      <span className="figure-note">{note}</span>
    </div>
  );
}

/** Where a marker's label sits over its marker: centred, or flush with the bar near either end. */
export function markerAlign(at: number): "start" | "middle" | "end" {
  return at < 10 ? "start" : at > 90 ? "end" : "middle";
}

function GradeBar({ result, projection, target, color }: { result: GradeResult; projection: number | null; target: number | null; color: string }) {
  const secured = clamp100(result.achieved);
  const lostEnd = clamp100(Math.max(secured, 100 - result.remainingWeight));
  // The two labels sit on opposite sides of the bar (target above, projection below), so they can
  // never cover each other however close the two values are.
  return (
    <div className="grade-bar-wrap">
      <div className={cls("grade-bar", projection !== null && "has-projection")} aria-hidden>
        <span className="seg secured" style={{ width: `${secured}%`, background: color }} />
        <span className="seg lost" style={{ left: `${secured}%`, width: `${lostEnd - secured}%` }} />
        <span className="seg to-come" style={{ left: `${lostEnd}%`, width: `${100 - lostEnd}%` }} />
        {projection !== null && (
          <span className="marker projected" style={{ left: `${clamp100(projection)}%` }} title="Projected">
            <span className={cls("marker-label", `align-${markerAlign(clamp100(projection))}`)}>Projected</span>
          </span>
        )}
        {target !== null && (
          <span className="marker target" style={{ left: `${clamp100(target)}%` }} title="Target">
            <span className={cls("marker-label", `align-${markerAlign(clamp100(target))}`)}>Target</span>
          </span>
        )}
      </div>
      <div className="grade-legend">
        <span>
          <i style={{ background: color }} />
          Secured
        </span>
        <span>
          <i className="lost" />
          Lost
        </span>
        <span>
          <i className="to-come" />
          Still to come
        </span>
      </div>
    </div>
  );
}

function AssessmentRow({
  row,
  assignment,
  decimals,
  onOpen,
}: {
  row: AssessmentResult;
  assignment: Assignment;
  decimals: number;
  onOpen: (a: Assignment) => void;
}) {
  const toast = useToast();
  // The two halves of the mark save together, by themselves while typing and at once on leaving a
  // field, like every editor: a mark typed and not left is not lost when the page goes.
  const mark = useAutosavedFields(
    {
      id: assignment.id,
      title: assignment.title,
      courseId: assignment.courseId,
      earned: assignment.pointsEarned,
      possible: assignment.pointsPossible,
    },
    (v) =>
      recordMark(v, v.earned, v.possible).catch((e: unknown) => {
        toast.show(errorMessage(e), { tone: "error" });
        throw e;
      }),
    { valid: (v) => markIsValid(v.earned, v.possible), recordKey: assignment.id },
  );
  const { earned, possible } = mark.value;
  const setEarned = (v: number | null) => mark.setValue((m) => ({ ...m, earned: v }));
  const setPossible = (v: number | null) => mark.setValue((m) => ({ ...m, possible: v }));

  /** Leaving a field saves the mark now; a refused one goes back to the stored mark. */
  const leave = () => {
    if (earned === assignment.pointsEarned && possible === assignment.pointsPossible) return;
    const refusal = markError(earned, possible);
    if (refusal) {
      toast.show(refusal, { tone: "error" });
      mark.revert();
      return;
    }
    void mark.autosave.flush();
  };

  const status = row.status === "graded" ? null : ASSESSMENT_STATUS_LABELS[row.status];
  const leaveOnEnter = (e: React.KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") e.currentTarget.blur();
  };

  return (
    <div className="row assessment-row">
      <div className="assessment-text">
        <button
          type="button"
          className={cls("link-title", row.status === "dropped" && "struck")}
          title={row.title}
          onClick={() => onOpen(assignment)}
        >
          {row.title}
        </button>
        <span className="assignment-sub">
          {assignment.dueDate && <span>{dateFormats.short(assignment.dueDate)}</span>}
          {status && (
            <span className={cls(row.status === "zeroed" || row.status === "needs-max" ? "tone-overdue" : null)}>{status}</span>
          )}
          {row.finalWeight !== null && <span>{`Worth ${shortNumber(row.finalWeight, 2)}% of final`}</span>}
        </span>
      </div>
      <div className="mark-fields">
        <NumberInput
          aria-label={`Mark for ${row.title}`}
          placeholder="—"
          min={0}
          value={earned}
          onChange={setEarned}
          onKeyDown={leaveOnEnter}
          onBlur={leave}
        />
        <span className="faint">/</span>
        <NumberInput
          aria-label={`Out of for ${row.title}`}
          placeholder="max"
          min={0}
          value={possible}
          onChange={setPossible}
          onKeyDown={leaveOnEnter}
          onBlur={leave}
        />
      </div>
      <span className={cls("assessment-percent", FAINT_STATUSES.has(row.status) && "faint")} title={exactPercent(row.percent)}>
        {row.percent === null ? "—" : fixedPercent(row.percent, decimals)}
      </span>
    </div>
  );
}

function CategorySection({
  category,
  dropLowest,
  weighted,
  rows,
  byId,
  decimals,
  onOpen,
  onAdd,
}: {
  category: CategoryResult;
  dropLowest: number;
  weighted: boolean;
  rows: AssessmentResult[];
  byId: Map<number, Assignment>;
  decimals: number;
  onOpen: (a: Assignment) => void;
  onAdd: () => void;
}) {
  return (
    <section className="panel grade-category">
      <div className="grade-category-head">
        <div className="stack gap-4">
          <div className="hstack gap-8">
            <strong className="category-name" title={category.name}>
              {category.name}
            </strong>
            {weighted && <span className="muted">{`${shortNumber(category.weight, 2)}%`}</span>}
            {dropLowest > 0 && <span className="muted">{`Drops lowest ${dropLowest}`}</span>}
          </div>
          <div className="assignment-sub">
            <span>{`${category.gradedCount} of ${category.totalCount} graded`}</span>
            {weighted && <span>{`Graded weight ${shortNumber(category.gradedWeight, 2)}%`}</span>}
            <span>{`Earned ${shortNumber(category.achieved, 2)} of ${shortNumber(category.normalizedWeight, 2)} pts`}</span>
          </div>
        </div>
        <span className="category-average" title={exactPercent(category.average)}>
          {category.average === null ? "—" : fixedPercent(category.average, decimals)}
        </span>
      </div>
      <div className="group flat">
        {rows.map((r) => (
          <AssessmentRow key={r.id} row={r} assignment={byId.get(r.id)!} decimals={decimals} onOpen={onOpen} />
        ))}
      </div>
      <button type="button" className="link-btn add-assessment" onClick={onAdd}>
        Add assessment
      </button>
    </section>
  );
}

export function GradeCalculator({ course }: { course: Course }) {
  const scale = useLetterScale();
  const toast = useToast();
  const today = todayString();
  const data = useQuery(
    ["assignments", "grade_categories"],
    async () => {
      const [assignments, categories] = await Promise.all([listAssignments({ courseId: course.id }), listCategories(course.id)]);
      return { assignments, categories };
    },
    [course.id],
  );
  const [assumption, setAssumption] = useState<"pace" | "custom">("pace");
  const [assumed, setAssumed] = useState<number | null>(DEFAULT_ASSUMED_AVERAGE);
  // The target saves like every editor: a moment after the last keystroke, and at once when the
  // page goes or the calculator closes. One statement, handed over before anything is awaited.
  const targetField = useAutosavedFields(
    { courseId: course.id, targetGrade: course.targetGrade },
    (v) =>
      updateCourse(v.courseId, { targetGrade: v.targetGrade }).catch((e: unknown) => {
        toast.show(errorMessage(e), { tone: "error" });
        throw e;
      }),
    { valid: (v) => !targetError(v.targetGrade, CALCULATOR_RANGE), recordKey: course.id },
  );
  const target = targetField.value.targetGrade;
  const [editingCourse, setEditingCourse] = useState(false);
  const [editor, setEditor] = useState<{ assignment: Assignment | null; defaults?: Partial<AssignmentForm> } | null>(null);

  const write = (patch: CoursePatch) => updateCourse(course.id, patch).catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" }));
  const decimals = course.gradeRounding;

  const editors = (
    <>
      <CourseEditor open={editingCourse} onClose={() => setEditingCourse(false)} course={course} />
      <AssignmentEditor
        open={editor !== null}
        onClose={() => setEditor(null)}
        assignment={editor?.assignment ?? null}
        defaults={editor?.defaults}
      />
    </>
  );

  if (!data.data) {
    return data.error ? <p className="banner warn">{data.error}</p> : <Skeleton count={4} />;
  }
  const { assignments, categories } = data.data;
  if (assignments.length === 0 && categories.length === 0) {
    return (
      <>
        <EmptyState
          title="Set up grading for this course"
          actions={
            <>
              <Button variant="primary" onClick={() => setEditingCourse(true)}>
                Add grading categories
              </Button>
              <Button onClick={() => setEditor({ assignment: null, defaults: { courseId: course.id, categoryId: null, kind: "quiz" } })}>
                Add an assessment
              </Button>
            </>
          }
        >
          {SETUP_TEXT}
        </EmptyState>
        {editors}
      </>
    );
  }

  const result = courseGrades(course, categories, assignments, today);
  const weighted = result.scheme === "weighted";
  const byId = new Map(assignments.map((a) => [a.id, a]));
  // A value outside its field's range is refused: the field keeps it with a message, and nothing
  // is computed from it or written.
  const badTarget = targetError(target, CALCULATOR_RANGE);
  const shownTarget = badTarget ? null : target;
  const badAverage = assumption === "custom" ? averageError(assumed) : null;
  const projection =
    assumption === "pace" ? projectAtPace(result) : assumed === null || badAverage ? null : projectWithAverage(result, assumed);
  const letter = result.current === null ? null : letterFor(result.current, decimals, scale);
  const known = new Set(categories.map((c) => c.id));
  const stray = weighted ? result.assessments.filter((a) => a.categoryId === null || !known.has(a.categoryId)) : [];
  const rowsOf = (cat: CategoryResult) =>
    weighted ? result.assessments.filter((a) => a.categoryId === cat.id) : result.assessments.filter((a) => a.status !== "uncategorized");
  const open = (assignment: Assignment) => setEditor({ assignment });
  const addTo = (cat: CategoryResult) =>
    setEditor({ assignment: null, defaults: { courseId: course.id, categoryId: weighted ? cat.id : null, kind: "quiz" } });
  const withoutWork = categoriesWithoutWork(result);

  return (
    <div className="grade-calculator stack gap-16">
      <div className="figures">
        <Figure
          label="Current grade"
          exact={exactPercent(result.current)}
          value={
            <>
              {result.current === null ? "—" : fixedPercent(result.current, decimals)}
              {letter && <span className="figure-letter">{`${letter.letter} · ${letter.points} grade points`}</span>}
            </>
          }
          note={
            result.current === null
              ? "No marks recorded yet"
              : `Actual, from ${shortNumber(result.gradedWeight, 1)}% of the course graded`
          }
        />
        <Figure
          label="Secured so far"
          value={`${fixedNumber(result.achieved, decimals)} / 100`}
          note="Points of the final grade you can’t lose"
        />
        <Figure
          label="Projected final"
          badge="Projected"
          exact={exactPercent(projection)}
          value={projection === null ? "—" : fixedPercent(projection, decimals)}
          note={assumption === "pace" ? "If you keep your current averages" : `If you average ${assumed ?? 0}% on what’s left`}
        />
        <div className="figure">
          <label className="figure-label" htmlFor={`target-${course.id}`}>
            Target
          </label>
          <NumberInput
            id={`target-${course.id}`}
            min={CALCULATOR_RANGE.min}
            max={CALCULATOR_RANGE.max}
            placeholder="e.g. 85"
            aria-invalid={badTarget ? true : undefined}
            value={target}
            onChange={(v) => targetField.setValue((t) => ({ ...t, targetGrade: v }))}
          />
          <span className={cls("figure-note", badTarget && "field-error")} role={badTarget ? "alert" : undefined}>
            {badTarget ??
              (shownTarget === null ? "Set a target to see what you need" : targetNote(neededForTarget(result, shownTarget), result, decimals))}
          </span>
        </div>
      </div>

      <GradeBar result={result} projection={projection} target={shownTarget} color={course.color} />

      {withoutWork.length > 0 && (
        <div className="banner info grade-without-work" role="note">
          <span className="grow">{withoutWorkNote(withoutWork)}</span>
          <span className="hstack gap-8 wrap">
            {withoutWork.map((cat) => (
              <Button key={cat.id ?? "all"} size="sm" onClick={() => addTo(cat)}>
                {withoutWork.length === 1 ? "Add assessment" : `Add assessment to ${cat.name}`}
              </Button>
            ))}
          </span>
        </div>
      )}

      <section className="stack gap-8">
        <h2 className="h2">Projection</h2>
        <div className="hstack gap-12 wrap">
          <Segmented
            label="Projection assumption"
            value={assumption}
            onChange={setAssumption}
            options={[
              { value: "pace", label: "Current pace" },
              { value: "custom", label: "Custom average" },
            ]}
          />
          {assumption === "custom" && (
            <NumberInput
              aria-label="Assumed average"
              min={CALCULATOR_RANGE.min}
              max={CALCULATOR_RANGE.max}
              aria-invalid={badAverage ? true : undefined}
              value={assumed}
              onChange={setAssumed}
              className="narrow-number"
            />
          )}
          {badAverage && (
            <span className="field-error" role="alert">
              {badAverage}
            </span>
          )}
          <span className="muted">{`Possible range ${fixedPercent(result.floor, decimals)} – ${fixedPercent(result.ceiling, decimals)}`}</span>
        </div>
      </section>

      {result.warnings.length > 0 && (
        <div className="banner warn" role="alert">
          {result.warnings.join(" ")}
        </div>
      )}

      <section className="course-options">
        <Field label="Ungraded work" htmlFor={`ungraded-${course.id}`}>
          <Select id={`ungraded-${course.id}`} value={course.ungradedPolicy} onChange={(e) => void write({ ungradedPolicy: e.target.value as Course["ungradedPolicy"] })}>
            <option value="exclude">Leave out until graded</option>
            <option value="zero">Count past-due as zero</option>
          </Select>
        </Field>
        <Field label="Within a category" htmlFor={`mode-${course.id}`}>
          <Select id={`mode-${course.id}`} value={course.categoryMode} onChange={(e) => void write({ categoryMode: e.target.value as Course["categoryMode"] })}>
            <option value="points">Total points</option>
            <option value="mean">Average of percentages</option>
          </Select>
        </Field>
        <Field label="Round to" htmlFor={`rounding-${course.id}`}>
          <Select id={`rounding-${course.id}`} value={String(course.gradeRounding)} onChange={(e) => void write({ gradeRounding: Number(e.target.value) })}>
            <option value="0">Whole %</option>
            <option value="1">0.1%</option>
            <option value="2">0.01%</option>
          </Select>
        </Field>
        <Button onClick={() => setEditingCourse(true)}>Edit categories</Button>
      </section>

      {result.categories.map((cat) => (
        <CategorySection
          key={cat.id ?? "all"}
          category={cat}
          dropLowest={weighted ? (categories.find((c) => c.id === cat.id)?.dropLowest ?? 0) : 0}
          weighted={weighted}
          rows={rowsOf(cat)}
          byId={byId}
          decimals={decimals}
          onOpen={open}
          onAdd={() => addTo(cat)}
        />
      ))}

      {stray.length > 0 && (
        <section className="panel grade-category">
          <div className="grade-category-head">
            <div className="stack gap-4">
              <strong>Not in a category</strong>
              <span className="muted">Assign these to a category so they count toward your grade.</span>
            </div>
          </div>
          <div className="group flat">
            {stray.map((r) => (
              <AssessmentRow key={r.id} row={r} assignment={byId.get(r.id)!} decimals={decimals} onOpen={open} />
            ))}
          </div>
        </section>
      )}
      {editors}
    </div>
  );
}
