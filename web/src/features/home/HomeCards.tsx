// The right-hand cards of Home: flashcards due, the week's study, the courses and the recent activity.
import { Layers } from "lucide-react";
import { memo } from "react";
import { useNavigation, useSettings } from "../../context";
import { courseLabel } from "../../data/activity";
import type { ActivityRow, Assignment, Course, ReviewSummary } from "../../data/entities";
import { flashcardMinutes, rhythmLine, type HomeDerived } from "../../engines/home/homeDerive";
import { shortNumber } from "../../engines/grading/round";
import { letterFor } from "../../engines/grading/scales";
import { dateFormats, formatMinutes } from "../../lib/dates";
import { timeAgo } from "../../lib/relativeTime";
import { BarChart, HeatSquares, ProgressRing } from "../../shared/charts";
import type { CourseSummary } from "../../shared/grading/courseSummaries";
import { useLetterScale } from "../../shared/grading/useLetterScale";
import { QuotedText, SectionHead } from "../../ui";
import { inLocalZone } from "../../lib/zoneFormat";

const DAY_LETTERS = inLocalZone(() => new Intl.DateTimeFormat(undefined, { weekday: "short" }));

/** The flashcards due today; nothing until the page's summary has loaded or when none are due. */
export const FlashcardCard = memo(function FlashcardCard({ data }: { data: Pick<ReviewSummary, "due" | "newToday"> | undefined }) {
  const { navigate } = useNavigation();
  const n = data ? data.due + data.newToday : 0;
  if (!data || n <= 0) return null;
  return (
    <button type="button" className="panel panel-pad flashcard-card selectable" onClick={() => navigate({ name: "flashcards" })}>
      <Layers size={20} aria-hidden className="accent-icon" />
      <span className="grow stack">
        <strong>{n === 1 ? "1 flashcard to review" : `${n} flashcards to review`}</strong>
        <span className="faint">About {flashcardMinutes(data.due, data.newToday)} min</span>
      </span>
      <span className="chip">Study</span>
    </button>
  );
});

export const WeekCard = memo(function WeekCard({ derived, today }: { derived: HomeDerived<Assignment, unknown>; today: string }) {
  const goal = useSettings().settings.study.weeklyGoalMinutes;
  return (
    <section className="panel panel-pad week-card" aria-label="This week">
      <SectionHead title="This week" aside={<span className="week-total">{formatMinutes(derived.weekTotal)}</span>} />
      <BarChart
        height={96}
        format={formatMinutes}
        goal={goal > 0 ? goal / 7 : 0}
        bars={derived.week.map((d) => ({
          key: d.date,
          label: DAY_LETTERS().format(new Date(`${d.date}T12:00:00`)),
          value: d.minutes,
          highlight: d.date === today,
        }))}
      />
      <hr className="divider" />
      <HeatSquares days={derived.rhythm} cell={12} gap={3} />
      <p className="muted rhythm-line">{rhythmLine(derived.studyDays, derived.run)}</p>
    </section>
  );
});

export const CoursesCard = memo(function CoursesCard({
  courses,
  summaries,
  next,
}: {
  courses: readonly Course[];
  summaries: Map<number, CourseSummary>;
  next: Map<number, Assignment>;
}) {
  const { navigate } = useNavigation();
  const scale = useLetterScale();
  return (
    <section className="panel panel-pad courses-card" aria-label="Courses">
      <SectionHead title="Courses" />
      <ul className="home-courses">
        {courses.map((c) => {
          const summary = summaries.get(c.id);
          const grade = summary?.result.current ?? null;
          const upcoming = next.get(c.id);
          return (
            <li key={c.id}>
              <button type="button" className="home-course selectable" onClick={() => navigate({ name: "course", id: c.id })}>
                <ProgressRing
                  size={40}
                  stroke={4}
                  color={c.color}
                  value={grade === null ? null : grade / 100}
                  label={grade === null ? "No marks yet" : `Current grade ${shortNumber(grade, c.gradeRounding)}%`}
                >
                  <span className="ring-letter">{grade === null ? "—" : letterFor(grade, c.gradeRounding, scale).letter}</span>
                </ProgressRing>
                <span className="grow stack">
                  <strong>
                    <bdi>{courseLabel(c)}</bdi>
                  </strong>
                  <span className="muted">
                    {grade === null ? "No marks yet" : `${shortNumber(grade, c.gradeRounding)}% so far`}
                    {summary && summary.total > 0 && ` · ${summary.done}/${summary.total} done`}
                  </span>
                  {upcoming && upcoming.dueDate && (
                    <span className="faint">
                      Next: <bdi>{upcoming.title}</bdi>, {dateFormats.short(upcoming.dueDate)}
                    </span>
                  )}
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
});

export function RecentActivity({ rows }: { rows: readonly ActivityRow[] | undefined }) {
  return (
    <section className="panel panel-pad activity-card" aria-label="Recent activity">
      <SectionHead title="Recent activity" />
      {rows && rows.length === 0 ? (
        <p className="muted">Changes you make will appear here.</p>
      ) : (
        <ul className="activity-list">
          {(rows ?? []).map((r) => (
            <li key={r.id}>
              <span className="grow">
                <QuotedText text={r.summary} />
              </span>
              <span className="faint">{timeAgo(r.at)}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
