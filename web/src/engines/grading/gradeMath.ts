// Grade calculation for one course: classification of every assessment, weighted categories with
// drop-lowest, and the current grade, what is secured, the possible range, projections and what a
// target needs. Pure: today and every row come in as arguments. All weights and achieved values
// are points of a 100-point final grade.
import { roundTo } from "./round";

export { roundTo, fixedNumber, fixedPercent, shortNumber, shortPercent } from "./round";

export const EPS = 1e-9;

export type UngradedPolicy = "exclude" | "zero";
export type CategoryMode = "points" | "mean";

export type AssessmentStatus =
  | "graded"
  | "zeroed"
  | "ungraded"
  | "extra"
  | "needs-max"
  | "excluded"
  | "dropped"
  | "uncategorized";

export const ASSESSMENT_STATUS_LABELS: Readonly<Record<Exclude<AssessmentStatus, "graded">, string>> = {
  ungraded: "Not graded",
  zeroed: "Counted as 0",
  dropped: "Dropped",
  excluded: "Not counted",
  extra: "Extra credit",
  "needs-max": "Needs max marks",
  uncategorized: "No category",
};

export interface Assessment {
  id: number;
  title: string;
  categoryId: number | null;
  earned: number | null;
  possible: number | null;
  extraCredit: boolean;
  excluded: boolean;
  dueDate: string | null;
}

export interface Category {
  id: number | null;
  name: string;
  weight: number;
  dropLowest: number | null;
}

export interface Classification {
  percent: number | null;
  earned: number | null;
  possible: number | null;
  status: AssessmentStatus;
}

export type ClassifiedAssessment = Assessment & Classification;

export interface AssessmentResult {
  id: number;
  title: string;
  categoryId: number | null;
  percent: number | null;
  status: AssessmentStatus;
  finalWeight: number | null;
}

export interface CategoryResult {
  id: number | null;
  name: string;
  weight: number;
  normalizedWeight: number;
  average: number | null;
  gradedCount: number;
  totalCount: number;
  gradedWeight: number;
  achieved: number;
  remainingWeight: number;
  dropped: number[];
}

export interface GradeResult {
  scheme: "weighted" | "points";
  assessments: AssessmentResult[];
  categories: CategoryResult[];
  current: number | null;
  achieved: number;
  gradedWeight: number;
  remainingWeight: number;
  floor: number;
  ceiling: number;
  totalWeightEntered: number;
  warnings: string[];
}

function isSet(n: number | null | undefined): n is number {
  return n !== null && n !== undefined && Number.isFinite(n);
}

/**
 * The largest maximum (and mark) any course sets for one assessment, in marks. A stored maximum
 * beyond it (1e308, typed before the editors refused it) is no usable maximum: sums of such values
 * overflow to Infinity, and every weight computed from them would read "Infinity" or "NaN".
 */
export const LARGEST_MARK = 100_000;

function validPossible(possible: number | null | undefined): number | null {
  return isSet(possible) && possible > 0 && possible <= LARGEST_MARK ? possible : null;
}

export function assessmentStatus(
  a: Assessment,
  options: { ungradedPolicy: UngradedPolicy; today: string },
): Classification {
  if (a.excluded) return { percent: null, earned: null, possible: null, status: "excluded" };
  const hasEarned = isSet(a.earned);
  const possible = validPossible(a.possible);
  if (hasEarned && possible === null) return { percent: null, earned: null, possible: null, status: "needs-max" };
  if (a.extraCredit) {
    if (hasEarned) return { percent: (a.earned! / possible!) * 100, earned: a.earned, possible, status: "extra" };
    return { percent: null, earned: null, possible: a.possible, status: "extra" };
  }
  if (hasEarned) return { percent: (a.earned! / possible!) * 100, earned: a.earned, possible, status: "graded" };
  if (options.ungradedPolicy === "zero" && a.dueDate && a.dueDate.slice(0, 10) < options.today) {
    return { percent: 0, earned: 0, possible, status: "zeroed" };
  }
  return { percent: null, earned: null, possible, status: "ungraded" };
}

function isCounted(status: AssessmentStatus): boolean {
  return status === "graded" || status === "zeroed";
}

function sum(values: readonly number[]): number {
  return values.reduce((s, v) => s + v, 0);
}

export function categoryResult(
  category: Category,
  normalizedWeight: number,
  assessments: readonly ClassifiedAssessment[],
  categoryMode: CategoryMode,
): { category: CategoryResult; assessments: { id: number; status: AssessmentStatus; finalWeight: number | null }[] } {
  const W = normalizedWeight;
  const c = Math.max(0, Math.floor(category.dropLowest ?? 0));

  const extras = assessments.filter((a) => a.status === "extra" && isSet(a.earned));
  const others = assessments.filter((a) => a.status !== "extra");
  const counted = others.filter((a) => isCounted(a.status));

  // The lowest marks go first; on a tie the older assessment (lower id) is the one dropped.
  const droppedIds = new Set<number>();
  if (c > 0 && counted.length > c) {
    const lowest = [...counted].sort((a, b) => a.percent! - b.percent! || a.id - b.id).slice(0, c);
    for (const a of lowest) droppedIds.add(a.id);
  }
  // Drops that found nothing to drop are assumed to fall on work not yet marked.
  const leftoverDrops = c - droppedIds.size;

  const kept = others.filter((a) => !droppedIds.has(a.id));
  const keptCounted = kept.filter((a) => isCounted(a.status));
  const keptOpen = kept.filter((a) => !isCounted(a.status));
  const expected = keptCounted.length + Math.max(0, keptOpen.length - leftoverDrops);

  const pooled =
    categoryMode === "points" && kept.length > 0 && kept.every((a) => a.possible !== null) && leftoverDrops === 0;

  let average: number | null = null;
  let gradedShare = 0;
  if (keptCounted.length > 0) {
    if (pooled) {
      const possibleCounted = sum(keptCounted.map((a) => a.possible!));
      const possibleKept = sum(kept.map((a) => a.possible!));
      average = ((sum(keptCounted.map((a) => a.earned!)) + sum(extras.map((a) => a.earned!))) / possibleCounted) * 100;
      gradedShare = possibleCounted / possibleKept;
    } else {
      average =
        sum(keptCounted.map((a) => a.percent!)) / keptCounted.length +
        sum(extras.map((a) => a.percent!)) / Math.max(1, expected);
      gradedShare = expected === 0 ? 1 : keptCounted.length / expected;
    }
  }

  const gradedWeight = W * gradedShare;
  const achieved = average === null ? 0 : (gradedWeight * average) / 100;
  // A category with nothing in it adds neither achieved nor remaining weight.
  const remainingWeight = kept.length === 0 ? 0 : W - gradedWeight;

  const possibleKept = pooled ? sum(kept.map((a) => a.possible!)) : 0;
  const perAssessment = assessments.map((a) => {
    if (droppedIds.has(a.id)) return { id: a.id, status: "dropped" as AssessmentStatus, finalWeight: null };
    if (a.status === "extra") return { id: a.id, status: a.status, finalWeight: null };
    let finalWeight: number | null;
    if (pooled) finalWeight = (W * a.possible!) / possibleKept;
    else finalWeight = expected === 0 ? null : W / expected;
    return { id: a.id, status: a.status, finalWeight };
  });

  return {
    category: {
      id: category.id,
      name: category.name,
      weight: category.weight,
      normalizedWeight: W,
      average,
      gradedCount: keptCounted.length,
      totalCount: others.length,
      gradedWeight,
      achieved,
      remainingWeight,
      dropped: [...droppedIds],
    },
    assessments: perAssessment,
  };
}

const ALL_ASSESSMENTS: Category = { id: null, name: "All assessments", weight: 100, dropLowest: 0 };

export function computeGrades(
  categories: readonly Category[],
  assessments: readonly Assessment[],
  options: { ungradedPolicy: UngradedPolicy; categoryMode: CategoryMode; today: string },
): GradeResult {
  const warnings: string[] = [];
  const classified: ClassifiedAssessment[] = assessments.map((a) => ({ ...a, ...assessmentStatus(a, options) }));
  const results: AssessmentResult[] = classified.map((a) => ({
    id: a.id,
    title: a.title,
    categoryId: a.categoryId,
    percent: a.percent,
    status: a.status,
    finalWeight: null,
  }));

  const missingMax = classified.filter((a) => a.status === "needs-max").length;
  if (missingMax === 1) warnings.push("1 mark is missing maximum marks and not counted.");
  else if (missingMax > 1) warnings.push(`${missingMax} marks are missing maximum marks and not counted.`);

  const weighted = categories.length > 0;
  const cats = weighted ? categories : [ALL_ASSESSMENTS];
  const total = sum(cats.map((c) => Math.max(0, c.weight)));
  if (weighted && Math.abs(total - 100) > 0.01) {
    warnings.push(
      total === 0
        ? "Category weights are all zero, so no grade can be calculated."
        : `Category weights add up to ${roundTo(total, 2)}%, so they’ve been scaled to 100%.`,
    );
  }

  const inPlay = classified
    .map((a, index) => ({ a, index }))
    .filter(({ a }) => a.status !== "needs-max" && a.status !== "excluded");

  const known = new Set(cats.map((c) => c.id));
  const members = new Map<number | null, { a: ClassifiedAssessment; index: number }[]>(cats.map((c) => [c.id, []]));
  let strayWithMarks = false;
  for (const entry of inPlay) {
    if (!weighted) {
      members.get(null)!.push(entry);
    } else if (entry.a.categoryId === null || !known.has(entry.a.categoryId)) {
      if (isCounted(entry.a.status) || entry.a.status === "extra") strayWithMarks = true;
      results[entry.index]!.status = "uncategorized";
    } else {
      members.get(entry.a.categoryId)!.push(entry);
    }
  }
  if (strayWithMarks) warnings.push("Some graded work isn’t in a category, so it isn’t counted.");

  const categoryResults: CategoryResult[] = [];
  for (const cat of cats) {
    const normalized = total > 0 ? (Math.max(0, cat.weight) / total) * 100 : 0;
    const own = members.get(cat.id)!;
    const outcome = categoryResult(
      cat,
      normalized,
      own.map((m) => m.a),
      options.categoryMode,
    );
    outcome.assessments.forEach((r, i) => {
      const target = results[own[i]!.index]!;
      target.status = r.status;
      target.finalWeight = r.finalWeight;
    });
    categoryResults.push(outcome.category);
  }

  const achieved = sum(categoryResults.map((c) => c.achieved));
  const gradedWeight = sum(categoryResults.map((c) => c.gradedWeight));
  const remainingWeight = sum(categoryResults.map((c) => c.remainingWeight));
  return {
    scheme: weighted ? "weighted" : "points",
    assessments: results,
    categories: categoryResults,
    current: gradedWeight > EPS ? (achieved / gradedWeight) * 100 : null,
    achieved,
    gradedWeight,
    remainingWeight,
    floor: achieved,
    ceiling: achieved + remainingWeight,
    totalWeightEntered: total,
    warnings,
  };
}

/** The course fields the calculation reads, as rows arrive from the data layer. */
export interface GradedCourse {
  ungradedPolicy?: string | null;
  categoryMode?: string | null;
}

export interface CategoryRow {
  id: number;
  name: string;
  weight: number;
  dropLowest?: number | null;
}

export interface AssessmentRow {
  id: number;
  title: string;
  categoryId?: number | null;
  pointsEarned?: number | null;
  pointsPossible?: number | null;
  extraCredit?: number | boolean | null;
  excluded?: number | boolean | null;
  dueDate?: string | null;
}

export function toAssessment(row: AssessmentRow): Assessment {
  return {
    id: row.id,
    title: row.title,
    categoryId: row.categoryId ?? null,
    earned: row.pointsEarned ?? null,
    possible: row.pointsPossible ?? null,
    extraCredit: Boolean(row.extraCredit),
    excluded: Boolean(row.excluded),
    dueDate: row.dueDate ?? null,
  };
}

export function courseGrades(
  course: GradedCourse,
  categories: readonly CategoryRow[],
  assignments: readonly AssessmentRow[],
  today: string,
): GradeResult {
  return computeGrades(
    categories.map((c) => ({ id: c.id, name: c.name, weight: c.weight, dropLowest: c.dropLowest ?? 0 })),
    assignments.map(toAssessment),
    {
      ungradedPolicy: course.ungradedPolicy === "zero" ? "zero" : "exclude",
      categoryMode: course.categoryMode === "mean" ? "mean" : "points",
      today,
    },
  );
}

export function projectWithAverage(result: GradeResult, average: number): number {
  return result.achieved + (result.remainingWeight * average) / 100;
}

/**
 * The weighted categories that hold no assessment that counts yet. The arithmetic gives such a
 * category neither achieved nor remaining weight, so its whole weight shows as lost (and the
 * projection leaves it out) until an assessment is added: the calculator has to say so.
 */
export function categoriesWithoutWork(result: GradeResult): CategoryResult[] {
  if (result.scheme !== "weighted") return [];
  return result.categories.filter((c) => c.normalizedWeight > EPS && c.gradedWeight + c.remainingWeight <= EPS);
}

function namesInProse(names: readonly string[]): string {
  if (names.length <= 1) return names.join("");
  return `${names.slice(0, -1).join(", ")} and ${names[names.length - 1]}`;
}

/** "Midterm and Final have no assessments yet, so their 80% of the grade counts as lost until one is added." */
export function withoutWorkNote(categories: readonly Pick<CategoryResult, "name" | "normalizedWeight">[]): string | null {
  if (categories.length === 0) return null;
  const weight = roundTo(categories.reduce((sum, c) => sum + c.normalizedWeight, 0), 2);
  const names = namesInProse(categories.map((c) => c.name));
  return categories.length === 1
    ? `${names} has no assessments yet, so its ${weight}% of the grade counts as lost until one is added.`
    : `${names} have no assessments yet, so their ${weight}% of the grade counts as lost until one is added.`;
}

/** Each category's remaining weight at its own average so far, or at the course's current grade. */
export function projectAtPace(result: GradeResult): number | null {
  const current = result.current;
  if (current === null) return null;
  return sum(result.categories.map((c) => c.achieved + (c.remainingWeight * (c.average ?? current)) / 100));
}

export type TargetNeed =
  | { kind: "secured" }
  | { kind: "needed"; percent: number }
  | { kind: "unreachable"; percent: number | null };

export function neededForTarget(result: GradeResult, target: number): TargetNeed {
  if (result.achieved + EPS >= target) return { kind: "secured" };
  if (result.remainingWeight <= EPS) return { kind: "unreachable", percent: null };
  const n = ((target - result.achieved) / result.remainingWeight) * 100;
  if (n > 100.000000001) return { kind: "unreachable", percent: n };
  return { kind: "needed", percent: n };
}
