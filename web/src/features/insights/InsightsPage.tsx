// Insights: study time per week and per course, consistency, deadlines met, quiz results, weak quiz
// topics and how much of each course is graded, all from what was logged.
import { useMemo, useState, type ReactNode } from "react";
import { useCourses } from "../../context";
import { courseLabel } from "../../data/activity";
import { useQuery } from "../../data";
import { REVISIT_BELOW } from "../../engines/assistant/topics";
import { shortNumber } from "../../engines/grading/round";
import { bucketSessions, deadlineFacts, insightsRange, quizPercent, rangeDays, type RangeWeeks } from "../../engines/insights/insightsRange";
import { dateFormats, formatMinutes, todayString, weekStart } from "../../lib/dates";
import { BarChart, BarList, HeatSquares, LineChart } from "../../shared/charts";
import { summarizeCourses } from "../../shared/grading/courseSummaries";
import { EmptyState, ErrorBanner, PageHeader, SectionHead, Segmented, Skeleton, cls } from "../../ui";
import { FIRST_RANGE_WEEKS, insightsRead } from "./readAhead";
import "./insights.css";
import { inLocalZone } from "../../lib/zoneFormat";

const MAX_TOPICS = 6;
const NO_COURSE_COLOR = "var(--ink-4)";
const monthDay = inLocalZone(() => new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric" }));

/** The short date with its first blank made non-breaking, so a bar's label never wraps. */
function weekLabel(monday: string): string {
  return dateFormats.short(monday).replace(" ", "\u00a0");
}

function Section({ title, aside, children }: { title: string; aside?: ReactNode; children?: ReactNode }) {
  return (
    <section className="panel panel-pad insights-section" aria-label={title}>
      <SectionHead title={title} aside={aside} />
      {children}
    </section>
  );
}

export default function InsightsPage() {
  const [weeks, setWeeks] = useState<RangeWeeks>(FIRST_RANGE_WEEKS);
  const { courses, courseById } = useCourses();
  const today = todayString();
  const range = useMemo(() => insightsRange(today, weeks), [today, weeks]);
  const { data, error, reload } = useQuery(insightsRead.keys, insightsRead.read(today, weeks), [range], insightsRead.useTaken(today, weeks));

  const active = useMemo(() => courses.filter((c) => !c.archived), [courses]);
  const view = useMemo(() => {
    // Another range's answer, still shown while this one's is read, holds other sessions and work.
    if (!data || data.range.first !== range.first || data.range.last !== range.last) return null;
    const buckets = bucketSessions(data.sessions, range);
    const colorOf = (id: number | "none") => (id === "none" ? NO_COURSE_COLOR : (courseById.get(id)?.color ?? NO_COURSE_COLOR));
    const nameOf = (id: number | "none") => {
      const c = id === "none" ? undefined : courseById.get(id);
      return c ? courseLabel(c) : "No course";
    };
    const currentWeek = weekStart(today);
    const days = rangeDays(range).map((date) => ({ date, minutes: buckets.byDay.get(date) ?? 0 }));
    return {
      buckets,
      bars: range.mondays.map((monday) => {
        const parts = [...buckets.byWeek.get(monday)!.entries()];
        return {
          key: monday,
          label: weekLabel(monday),
          value: parts.reduce((sum, [, m]) => sum + m, 0),
          highlight: monday === currentWeek,
          segments: parts.map(([id, m]) => ({ label: nameOf(id), value: m, color: colorOf(id) })),
        };
      }),
      byCourse: [...buckets.byCourse.entries()]
        .sort((a, b) => b[1] - a[1])
        .map(([id, m]) => ({ key: String(id), label: nameOf(id), value: m, color: colorOf(id) })),
      days,
      studied: days.filter((d) => d.minutes > 0).length,
      deadlines: deadlineFacts(data.assignments, range),
      points: data.quizzes.map((q) => ({ label: monthDay().format(new Date(q.completedAt)), value: quizPercent(q.score, q.total), title: q.title })),
      topics: data.accuracy.filter((t) => t.accuracy < REVISIT_BELOW).slice(0, MAX_TOPICS),
      summaries: summarizeCourses(active, data.assignments, data.categories, today),
    };
  }, [data, range, courseById, active, today]);

  return (
    <>
      <PageHeader
        title="Insights"
        subtitle="Built only from what you’ve logged in Quillbee"
        actions={
          <Segmented<"4" | "12">
            label="Range"
            value={String(weeks) as "4" | "12"}
            onChange={(v) => setWeeks(Number(v) as RangeWeeks)}
            options={[
              { value: "4", label: "4 weeks" },
              { value: "12", label: "12 weeks" },
            ]}
          />
        }
      />
      <div className="page-body insights-page">
        {error && !view && <ErrorBanner error={error} onRetry={reload} />}
        {!view ? (
          !error && <Skeleton count={4} height={120} />
        ) : (
          <>
            <Section title="Study time per week" aside={<span className="insights-total">{formatMinutes(view.buckets.total)}</span>}>
              {view.buckets.total === 0 ? (
                <EmptyState compact mood="rest" title="No study logged yet">
                  Use the timer or “Log study” and your weeks will fill in here.
                </EmptyState>
              ) : (
                <BarChart bars={view.bars} height={170} format={formatMinutes} />
              )}
            </Section>
            <div className="insights-grid">
              <Section title="By course">
                {view.byCourse.length === 0 ? <p className="muted">Appears once you log study time.</p> : <BarList rows={view.byCourse} format={formatMinutes} />}
              </Section>
              <Section title="Consistency">
                <HeatSquares days={view.days} cell={13} gap={4} byWeekday />
                <p className="muted insights-note">
                  {view.studied === 0
                    ? "Each square is a day. They fill in as you study."
                    : `You studied on ${view.studied} of the last ${view.days.length} days.`}
                </p>
              </Section>
              <Section title="Deadlines in this period">
                {view.deadlines.due === 0 ? (
                  <p className="muted">No assignments were due in this range.</p>
                ) : (
                  <>
                    <div className="insights-figures">
                      <div>
                        <strong>{view.deadlines.completed}</strong>
                        <span className="muted">completed</span>
                      </div>
                      <div>
                        <strong className={cls(view.deadlines.open > 0 && "tone-warn")}>{view.deadlines.open}</strong>
                        <span className="muted">still open</span>
                      </div>
                      <div>
                        <strong>{view.deadlines.rate}%</strong>
                        <span className="muted">completion rate</span>
                      </div>
                    </div>
                    <div className="split-bar" aria-hidden>
                      <span className="split-done" style={{ flexGrow: view.deadlines.completed }} />
                      <span className="split-open" style={{ flexGrow: view.deadlines.open }} />
                    </div>
                  </>
                )}
              </Section>
              <Section title="Quiz results">
                {view.points.length === 0 ? (
                  <p className="muted">Take a practice quiz in the study assistant to see your scores over time.</p>
                ) : view.points.length === 1 ? (
                  <p className="muted">
                    <strong className="insights-big">{Math.round(view.points[0]!.value)}%</strong> on “{view.points[0]!.title}”. A trend appears after your next quiz.
                  </p>
                ) : (
                  <LineChart points={view.points} />
                )}
              </Section>
              <Section title="Topics to revisit">
                {data!.accuracy.length === 0 ? (
                  <p className="muted">Based on quiz answers, once you’ve taken a few.</p>
                ) : view.topics.length === 0 ? (
                  <p className="muted">Every quizzed topic is at 80% or better.</p>
                ) : (
                  <ul className="insights-topics">
                    {view.topics.map((t) => (
                      <li key={t.topic}>
                        <span className="grow">{t.topic}</span>
                        <span className="faint">
                          {t.correct}/{t.total}
                        </span>
                        <strong className={t.accuracy < 0.6 ? "tone-overdue" : "tone-warn"}>{Math.round(t.accuracy * 100)}%</strong>
                      </li>
                    ))}
                  </ul>
                )}
              </Section>
              <Section title="Course progress">
                {active.length === 0 ? (
                  <p className="muted">Add courses to track progress.</p>
                ) : (
                  <ul className="insights-progress">
                    {active.map((c) => {
                      const result = view.summaries.get(c.id)?.result;
                      const share = Math.min(100, Math.max(0, result?.gradedWeight ?? 0));
                      const current = result?.current ?? null;
                      return (
                        <li key={c.id}>
                          <span className="course-dot" style={{ background: c.color }} aria-hidden />
                          <span className="progress-name">{courseLabel(c)}</span>
                          <span className="progress-track" title="Share of the course graded so far">
                            <span style={{ width: `${share}%`, background: c.color }} />
                          </span>
                          <span className="faint">{Math.round(result?.gradedWeight ?? 0)}% graded</span>
                          <strong>{current === null ? "—" : `${shortNumber(current, c.gradeRounding)}%`}</strong>
                        </li>
                      );
                    })}
                  </ul>
                )}
              </Section>
            </div>
          </>
        )}
      </div>
    </>
  );
}
