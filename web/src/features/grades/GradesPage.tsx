// Grades: the term GPA, one tab per active course and the selected course's calculator.
import { useState } from "react";
import { useCourses, useNavigation } from "../../context";
import { todayString } from "../../lib/dates";
import { Button, EmptyState, ErrorBanner, PageHeader } from "../../ui";
import { useCourseSummaries } from "../../shared/grading/courseSummaries";
import { GradeCalculator } from "../../shared/grading/GradeCalculator";
import { termGpa } from "../../engines/grading/gpa";
import { shortPercent } from "../../engines/grading/round";
import { maxPoints } from "../../engines/grading/scales";
import { useLetterScale } from "../../shared/grading/useLetterScale";
import "../../shared/grading/grades.css";

export function gpaSubtitle(gpa: number | null, max: number, count: number): string {
  if (gpa === null) return "Record marks as you get them back";
  return `Term GPA ${gpa.toFixed(2)} of ${max}, from current grades in ${count} ${count === 1 ? "course" : "courses"}`;
}

export default function Grades({ courseId }: { courseId?: number }) {
  const { navigate } = useNavigation();
  const { courses } = useCourses();
  const scale = useLetterScale();
  const today = todayString();
  const active = courses.filter((c) => !c.archived);
  const { summaries, error, reload } = useCourseSummaries(active, today, true);
  const [selectedId, setSelectedId] = useState<number | undefined>(courseId);

  if (active.length === 0) {
    return (
      <>
        <PageHeader title="Grades" />
        <div className="page-body">
          <EmptyState
            title="No courses to grade yet"
            actions={
              <Button variant="primary" onClick={() => navigate({ name: "courses" })}>
                Go to Courses
              </Button>
            }
          >
            Add a course with its grading breakdown to start tracking marks.
          </EmptyState>
        </div>
      </>
    );
  }

  const currentOf = (id: number) => summaries?.get(id)?.result.current ?? null;
  const { gpa, count } = termGpa(active, (c) => currentOf(c.id), scale);
  const selected = courses.find((c) => c.id === selectedId) ?? active[0]!;

  return (
    <>
      <PageHeader title="Grades" subtitle={summaries ? gpaSubtitle(gpa, maxPoints(scale), count) : undefined} />
      <div className="page-body">
        {error && <ErrorBanner error={error} onRetry={reload} />}
        <div className="grade-tabs" role="tablist" aria-label="Course">
          {active.map((c) => {
            const current = currentOf(c.id);
            return (
              <button
                key={c.id}
                type="button"
                role="tab"
                className="grade-tab"
                aria-selected={c.id === selected.id}
                onClick={() => setSelectedId(c.id)}
              >
                <span className="swatch" style={{ background: c.color }} />
                <span className="tab-label" title={c.code || c.name}>
                  {c.code || c.name}
                </span>
                <span className="tab-grade">{current === null ? "—" : shortPercent(current, c.gradeRounding)}</span>
              </button>
            );
          })}
        </div>
        <GradeCalculator key={selected.id} course={selected} />
      </div>
    </>
  );
}
