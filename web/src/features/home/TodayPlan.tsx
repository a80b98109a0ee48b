// "Today’s plan": today's study blocks with their actions, or the planner's suggestions for today.
import { Clock, Play, X } from "lucide-react";
import { memo, useState } from "react";
import { useCourses, useNavigation } from "../../context";
import { courseLabel } from "../../data/activity";
import { errorMessage } from "../../data";
import { insertPlannedSessions, type StudySession } from "../../data/entities";
import type { PlannedBlock } from "../../engines/planner/plannerEngine";
import { dateFormats, formatMinutes } from "../../lib/dates";
import { useStudyLog } from "../../shared/study/StudyLogProvider";
import { useRemoveStudySession } from "../../shared/study/useRemoveStudySession";
import { Button, DoneToggle, EmptyState, IconButton, SectionHead, cls, useToast } from "../../ui";

export function plannedTodayText(n: number): string {
  return n === 1 ? `Planned ${n} study block for today` : `Planned ${n} study blocks for today`;
}

function CourseBit({ courseId }: { courseId: number | null }) {
  const { courseById } = useCourses();
  const course = courseId !== null ? courseById.get(courseId) : undefined;
  if (!course) return null;
  return (
    <span className="plan-course">
      <span className="course-dot" style={{ background: course.color }} aria-hidden />
      <bdi>{courseLabel(course)}</bdi>
    </span>
  );
}

function SessionRow({ session }: { session: StudySession }) {
  const { openLogger, start } = useStudyLog();
  const done = session.status === "done";
  const remove = useRemoveStudySession();
  return (
    <li className={cls("plan-row", done && "is-done")}>
      <DoneToggle done={done} label={done ? "Done" : `Mark “${session.title}” done`} onToggle={() => !done && openLogger(session)} />
      <div className="grow stack">
        <span className="plan-title">{session.title}</span>
        <span className="plan-sub faint">
          <CourseBit courseId={session.courseId} />
          {session.plannedStart && <span>{dateFormats.time(session.plannedStart)}</span>}
          <span>{done ? `${session.actualMinutes ?? 0} min studied` : formatMinutes(session.plannedMinutes ?? 30)}</span>
        </span>
      </div>
      {!done && (
        <>
          <IconButton label="Remove from plan" size="sm" onClick={() => void remove(session)}>
            <X size={14} />
          </IconButton>
          <Button size="sm" icon={<Play size={12} />} onClick={() => void start({ title: session.title, courseId: session.courseId, session })}>
            Start
          </Button>
        </>
      )}
    </li>
  );
}

export const TodayPlan = memo(function TodayPlan({ sessions, suggestions }: { sessions: readonly StudySession[]; suggestions: readonly PlannedBlock[] }) {
  const { navigate } = useNavigation();
  const toast = useToast();
  const [adding, setAdding] = useState(false);
  const openPlanner = () => navigate({ name: "planner" });

  const addAll = async () => {
    setAdding(true);
    try {
      await insertPlannedSessions(
        suggestions.map((b) => ({
          title: b.title,
          courseId: b.courseId,
          topicId: b.topicId,
          assignmentId: b.assignmentId,
          plannedDate: b.date,
          plannedStart: b.start,
          plannedMinutes: b.minutes,
          source: "planner",
        })),
        plannedTodayText(suggestions.length),
      );
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setAdding(false);
    }
  };

  return (
    <section className="panel panel-pad today-plan" aria-label="Today’s plan">
      <SectionHead
        title="Today’s plan"
        aside={
          <button type="button" className="link-btn" onClick={openPlanner}>
            Open planner
          </button>
        }
      />
      {sessions.length === 0 && suggestions.length === 0 && (
        <EmptyState compact mood="idle" title="No study planned today" actions={<Button size="sm" onClick={openPlanner}>Plan my week</Button>}>
          Add exams and deadlines with time estimates, and the planner will suggest when to study.
        </EmptyState>
      )}
      {sessions.length > 0 && (
        <ul className="plan-list">
          {sessions.map((s) => (
            <SessionRow key={s.id} session={s} />
          ))}
        </ul>
      )}
      {suggestions.length > 0 && (
        <>
          <div className="suggest-head">
            <span className="muted">Suggested for today</span>
            <Button size="sm" variant="ghost" busy={adding} onClick={() => void addAll()}>
              Add all to today
            </Button>
          </div>
          <ul className="plan-list suggestions">
            {suggestions.map((b) => (
              <li key={`${b.targetKey}-${b.start}`} className="plan-row suggestion">
                <Clock size={14} aria-hidden className="faint" />
                <div className="grow stack">
                  <span className="plan-title">{b.title}</span>
                  <span className="plan-sub faint">
                    <CourseBit courseId={b.courseId} />
                    <span>{dateFormats.time(b.start)}</span>
                    <span>{formatMinutes(b.minutes)}</span>
                  </span>
                </div>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
});
