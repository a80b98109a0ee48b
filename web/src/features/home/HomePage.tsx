// Home: the greeting, the companion's sentence about the day, the day's time line, the quote, today's
// plan, what is coming up and the cards of the week, the courses and the recent activity.
import { Plus, Timer } from "lucide-react";
import { useMemo, useState } from "react";
import { useCourses, useNavigation, useQuickAdd, useSettings, useShortcut, withShortcut } from "../../context";
import type { Assignment } from "../../data/entities";
import { companionLine, pageTitle } from "../../engines/home/greeting";
import { homeDerive, nextDueByCourse } from "../../engines/home/homeDerive";
import { timelineItems, timelineLayout } from "../../engines/home/timelineLayout";
import { dateFormats, formatMinutes, todayString } from "../../lib/dates";
import { AssignmentRow } from "../../shared/assignments/AssignmentRow";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { AssignmentEditorDialog, CourseEditorDialog } from "../../shared/editors/lazyEditors";
import { summarizeCourses } from "../../shared/grading/courseSummaries";
import { StreakCardView } from "../../shared/streak/StreakCard";
import { useStreak } from "../../shared/streak/useStreak";
import { useStudyLog } from "../../shared/study/StudyLogProvider";
import { Button, EmptyState, ErrorBanner, PageHeader, SectionHead, Skeleton, cls } from "../../ui";
import { DayTimeline } from "./DayTimeline";
import { CoursesCard, FlashcardCard, RecentActivity, WeekCard } from "./HomeCards";
import { QuoteCard } from "../../shared/quotes/QuoteCard";
import { TodayPlan } from "./TodayPlan";
import { useFlashcardsDue, useHomeData, useRecentActivity } from "./useHomeData";
import "./home.css";

export function HomePage() {
  const { settings } = useSettings();
  const { courses } = useCourses();
  const { navigate } = useNavigation();
  const { setQuickAddOpen } = useQuickAdd();
  const quickAddKey = useShortcut("Ctrl+N");
  const { openLogger } = useStudyLog();
  const now = new Date();
  const today = todayString(now);
  const nowMinutes = now.getHours() * 60 + now.getMinutes();
  // Every read Home shows starts here, on mount: the cards that show them render only once the day's
  // data has come, and reads started from inside them would wait for that first.
  const { data, error, reload } = useHomeData(today);
  const activity = useRecentActivity();
  const streak = useStreak();
  const flashcards = useFlashcardsDue(settings.flashcards.newPerDay);
  const [editing, setEditing] = useState<Assignment | null>(null);
  const [addingCourse, setAddingCourse] = useState(false);

  const active = useMemo(() => courses.filter((c) => !c.archived), [courses]);
  const view = useMemo(() => {
    if (!data) return null;
    const derived = homeDerive({
      assignments: data.assignments,
      sessions: data.sessions,
      plannerSessions: data.work,
      topics: data.topics,
      minutesByDay: data.minutesByDay,
      availability: settings.planner,
      today,
      nowMinutes,
    });
    const colorOf = (id: number | null) => (id === null ? null : (courses.find((c) => c.id === id)?.color ?? null));
    const items = timelineItems(data.events, derived.todaySessions, derived.dueToday, today, colorOf);
    return {
      derived,
      layout: timelineLayout(items.bars, items.pins, nowMinutes),
      summaries: summarizeCourses(active, data.assignments, data.categories, today),
      next: nextDueByCourse(data.assignments, today),
    };
    // nowMinutes moves on with each render; the view follows the data and the day.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [data, settings.planner, today, courses, active]);

  const companion = settings.companion;
  const line = view
    ? companionLine({
        activeCourses: active.length,
        studiedToday: view.derived.studiedToday,
        dueToday: view.derived.dueToday.map((a) => a.title),
        overdue: view.derived.overdue.length,
        stillPlanned: view.derived.stillPlanned,
        upcoming: view.derived.upcoming.length,
      })
    : null;

  return (
    <>
      <PageHeader
        title={pageTitle(now.getHours(), settings.profile.name)}
        subtitle={dateFormats.long(today)}
        actions={
          <>
            <Button onClick={() => openLogger()}>Log study</Button>
            <Button icon={<Timer size={15} />} onClick={() => navigate({ name: "focus" })}>
              Focus
            </Button>
            <Button variant="primary" icon={<Plus size={15} />} title={withShortcut("New assignment", quickAddKey)} onClick={() => setQuickAddOpen(true)}>
              New
            </Button>
          </>
        }
      />
      <div className="page-body home-page">
        {error && !data && <ErrorBanner error={error} onRetry={reload} />}
        {!view || !line ? (
          !error && <Skeleton count={3} height={120} />
        ) : (
          <>
            <section className="panel panel-pad home-top" aria-label="Today">
              <div className="home-companion">
                {companion.show && <CompanionFigure mood={line.mood} coat={companion.coat} wear={companion} size={64} />}
                <div className="stack gap-4 grow">
                  <span className="faint">{companion.show ? companion.name : "Today"}</span>
                  <p className="companion-line">{line.text}</p>
                </div>
              </div>
              <div className="home-figures">
                <div className="home-figure">
                  <strong className={cls(view.derived.dueToday.length > 0 && "tone-warn")}>{view.derived.dueToday.length}</strong>
                  <span className="muted">due today</span>
                </div>
                <div className="home-figure">
                  <strong>{view.derived.stillPlanned}</strong>
                  <span className="muted">study blocks</span>
                </div>
                <div className="home-figure">
                  <strong>{formatMinutes(view.derived.studiedToday)}</strong>
                  <span className="muted">studied today</span>
                </div>
              </div>
              <DayTimeline layout={view.layout} />
            </section>
            <QuoteCard />
            {active.length === 0 ? (
              <EmptyState
                mood="study"
                title="Let’s set up your term"
                actions={
                  <Button variant="primary" onClick={() => setAddingCourse(true)}>
                    Add a course
                  </Button>
                }
              >
                Add each course with its code and grading breakdown from the syllabus. Assignments, grades and study plans all build on them.
              </EmptyState>
            ) : (
              <div className="home-columns">
                <div className="stack gap-16">
                  <TodayPlan sessions={view.derived.todaySessions} suggestions={view.derived.suggestions} />
                  <section className="panel panel-pad coming-up" aria-label="Coming up">
                    <SectionHead
                      title="Coming up"
                      aside={
                        <button type="button" className="link-btn" onClick={() => navigate({ name: "assignments" })}>
                          All assignments
                        </button>
                      }
                    />
                    {view.derived.comingUp.length === 0 ? (
                      <EmptyState compact mood="rest" title="Nothing due in the next week">
                        {quickAddKey ? `Press ${quickAddKey} to add an assignment in one line.` : "Use New above to add an assignment in one line."}
                      </EmptyState>
                    ) : (
                      <div className="assignment-list">
                        {view.derived.comingUp.map((a) => (
                          <AssignmentRow key={a.id} assignment={a} onEdit={setEditing} />
                        ))}
                      </div>
                    )}
                  </section>
                </div>
                <div className="stack gap-16">
                  {streak && <StreakCardView streak={streak} />}
                  <FlashcardCard data={flashcards.data} />
                  <WeekCard derived={view.derived} today={today} />
                  <CoursesCard courses={active} summaries={view.summaries} next={view.next} />
                  <RecentActivity rows={activity.data} />
                </div>
              </div>
            )}
          </>
        )}
      </div>
      <AssignmentEditorDialog open={editing !== null} onClose={() => setEditing(null)} assignment={editing} />
      <CourseEditorDialog open={addingCourse} onClose={() => setAddingCourse(false)} onCreated={(id) => navigate({ name: "course", id })} />
    </>
  );
}
