// The study planner: the week's sessions by day (drag a card to another day), the deadlines with
// their exam topics, and the suggested plan that fills free hours before each deadline.
import { ChevronLeft, ChevronRight, WandSparkles } from "lucide-react";
import { AnimatePresence, motion, type MotionStyle } from "motion/react";
import { useEffect, useMemo, useRef, useState, type CSSProperties, type DragEvent } from "react";
import { useCourses, useSettings } from "../../context";
import { courseLabel, errorMessage, useQuery } from "../../data";
import {
  listAssignmentStudy,
  listAssignments,
  listPlanningSessions,
  listStudySessions,
  listStudyTopics,
  updateStudySession,
  type Assignment,
  type Course,
  type StudySession,
} from "../../data/entities";
import { addDays, dateFormats, formatMinutes, relativeDay, todayString, weekStart } from "../../lib/dates";
import { useFocus } from "../../shared/focus";
import { useStudyLog } from "../../shared/study/StudyLogProvider";
import { TopicList } from "../../shared/study/TopicList";
import { useRemoveStudySession } from "../../shared/study/useRemoveStudySession";
import { Button, cls, EmptyState, ErrorBanner, IconButton, PageHeader, SectionHead, Skeleton, useToast } from "../../ui";
import { VirtualRows } from "../../ui/VirtualRows";
import { AvailabilityDialog } from "./AvailabilityDialog";
import { CardIcon } from "./cardIcons";
import { availableOn, byAssignment, dayLoad, dueLabel, plannedTotal, plannerSubtitle, progressLine, sessionMinutes, weekTitle } from "./plannerView";
import { ProposalDialog, type ProposalRequest } from "./ProposalDialog";
import "./planner.css";

const DRAG_TYPE = "text/plain";
const DEADLINE_DAYS = 42;
const NO_SESSIONS: StudySession[] = [];
/** The days before and after today whose sessions count as work already given to a deadline. */
const AROUND_BEFORE = 60;
const AROUND_AFTER = 120;
/**
 * The cards of a day drawn for the first screen (about what a day's column shows); the rest of a
 * busy day follow in the frame after it was painted.
 */
const FIRST_SCREEN_CARDS = 8;
/** A deadline's height before it is measured: one row, without the topics an exam adds below it. */
const DEADLINE_ROW_HEIGHT = 45;

interface SessionCardProps {
  session: StudySession;
  course: Course | undefined;
  actions: CardActions;
  /** Whether the card animates its moves; off for the cards of the first screen until it is painted. */
  animateLayout: boolean;
  /** Whether the card fades in as it appears: not for the rest of the first screen's days. */
  enter: boolean;
}

/** What a card's buttons do; one set for the whole week rather than hooks in every card. */
interface CardActions {
  start: (s: StudySession) => void;
  log: (s: StudySession) => void;
  skip: (s: StudySession) => void;
  remove: (s: StudySession) => void;
}

function SessionCard({ session, course, actions, animateLayout, enter }: SessionCardProps) {
  const done = session.status === "done";
  const detail = done
    ? `${session.actualMinutes ?? 0} min done`
    : [session.plannedStart ? dateFormats.time(session.plannedStart) : null, formatMinutes(session.plannedMinutes ?? 30)].filter(Boolean).join(", ");
  return (
    // The card is its own animated element; its HTML drag is started by its day's column (see
    // startCardDrag), as motion keeps drag handlers on the element for its own drag gestures.
    <motion.div
      layout={animateLayout}
      initial={enter ? { opacity: 0, scale: 0.96 } : false}
      animate={{ opacity: 1, scale: 1 }}
      exit={{ opacity: 0, scale: 0.96 }}
      transition={{ duration: 0.18 }}
      className={cls("session-card", done && "done")}
      style={{ "--item": course?.color ?? "var(--accent)" } as MotionStyle}
      draggable={!done}
      data-session={session.id}
    >
      <div className="session-title" title={session.title}>
        {session.title}
      </div>
      <div className="faint session-detail">
        {course && (
          <>
            <bdi>{courseLabel(course)}</bdi>,{" "}
          </>
        )}
        {detail}
      </div>
      {!done && (
        <div className="session-actions hstack gap-4">
          <IconButton label="Start timer" size="sm" onClick={() => actions.start(session)}>
            <CardIcon name="start" />
          </IconButton>
          <IconButton label="Mark done" size="sm" onClick={() => actions.log(session)}>
            <CardIcon name="done" />
          </IconButton>
          <IconButton label="Skip" size="sm" onClick={() => actions.skip(session)}>
            <CardIcon name="skip" />
          </IconButton>
          <IconButton label="Remove" size="sm" onClick={() => actions.remove(session)}>
            <CardIcon name="remove" />
          </IconButton>
        </div>
      )}
    </motion.div>
  );
}

/** A drag that starts on a card (its text included) carries the card's session id. */
function startCardDrag(e: DragEvent<HTMLElement>) {
  const target = e.target instanceof Element ? e.target : (e.target as Node).parentElement;
  const card = target?.closest<HTMLElement>("[data-session]");
  if (!card || !e.currentTarget.contains(card)) return;
  e.dataTransfer.setData(DRAG_TYPE, card.dataset.session!);
  e.dataTransfer.effectAllowed = "move";
}

export default function PlannerPage() {
  const { settings } = useSettings();
  const { courseById } = useCourses();
  const { quickStart } = useFocus();
  const toast = useToast();
  const today = todayString();
  const currentWeek = weekStart(today);
  const [week, setWeek] = useState(currentWeek);
  const [dragOver, setDragOver] = useState<string | null>(null);
  const [availabilityOpen, setAvailabilityOpen] = useState(false);
  const { openLogger } = useStudyLog();
  const [proposal, setProposal] = useState<ProposalRequest | null>(null);
  const minutesByWeekday = settings.planner.minutesByWeekday;

  const query = useQuery(
    ["study_sessions", "assignments", "study_topics", "courses"],
    async () => {
      // The screen shows only the open work due in the coming six weeks, and of the sessions around
      // today only each assignment's sums; the proposal reads all open work and the sessions
      // themselves when it is asked for.
      const [weekSessions, open, topics, study] = await Promise.all([
        listStudySessions(week, addDays(week, 6)),
        listAssignments({ status: "open", from: today, to: addDays(today, DEADLINE_DAYS) }),
        listStudyTopics(),
        listAssignmentStudy(addDays(today, -AROUND_BEFORE), addDays(today, AROUND_AFTER)),
      ]);
      return { weekSessions, open, topics, study };
    },
    [week, today],
  );
  const data = query.data;

  // Measuring every card for layout animations costs the first screen of a busy week dearly and
  // animates nothing there, so the cards take part in them from the frame after it was painted on;
  // every move, addition and removal after that animates.
  // The same frame brings the rest of a busy day's cards, without fading them in; the cards added
  // after that (a plan accepted, a session logged) fade in as before.
  // "first": the first screen's cards; "rest": every card, the new ones without a fade; "live".
  const [stage, setStage] = useState<"first" | "rest" | "live">("first");
  const animateLayout = stage !== "first";
  const loaded = data !== undefined;
  useEffect(() => {
    if (!loaded || stage === "live") return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setStage(stage === "first" ? "rest" : "live"));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [loaded, stage]);
  const days = Array.from({ length: 7 }, (_, i) => addDays(week, i));
  const weekSessions = data?.weekSessions ?? NO_SESSIONS;
  const byDay = useMemo(() => {
    const map = new Map<string, StudySession[]>();
    for (const s of weekSessions) {
      if (s.status === "skipped" || !s.plannedDate) continue;
      const list = map.get(s.plannedDate) ?? [];
      list.push(s);
      map.set(s.plannedDate, list);
    }
    return map;
  }, [weekSessions]);
  const deadlines = useMemo(
    () => (data?.open ?? []).filter((a): a is Assignment & { dueDate: string } => !!a.dueDate && a.dueDate >= today && a.dueDate <= addDays(today, DEADLINE_DAYS)),
    [data, today],
  );

  const topicsOf = useMemo(() => byAssignment(data?.topics ?? []), [data]);
  const studyOf = useMemo(() => new Map((data?.study ?? []).map((row) => [row.assignmentId, row])), [data]);

  const drop = async (id: number, date: string) => {
    const session = weekSessions.find((s) => s.id === id);
    if (!session || session.plannedDate === date || session.status === "done") return;
    try {
      await updateStudySession(id, { plannedDate: date });
      toast.show(`Moved “${session.title}” to ${relativeDay(date, today)}`);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };

  // The plan is made from the open work and the sessions as they are at the click; the time of day
  // is the click's too.
  const suggesting = useRef(false);
  const suggest = async () => {
    if (suggesting.current) return;
    suggesting.current = true;
    const now = new Date();
    const day = todayString(now);
    try {
      const [assignments, sessions] = await Promise.all([
        listAssignments({ status: "open" }),
        listPlanningSessions(addDays(day, -AROUND_BEFORE), addDays(day, AROUND_AFTER)),
      ]);
      setProposal({ today: day, nowMinutes: now.getHours() * 60 + now.getMinutes(), assignments, sessions });
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      suggesting.current = false;
    }
  };

  const remove = useRemoveStudySession();
  const actions: CardActions = {
    // A planned session's timer is linked to it, so finishing the focus session marks it done.
    start: (s) => void quickStart({ title: s.title, courseId: s.courseId, plannedSessionId: s.id }),
    log: openLogger,
    skip: (s) => void updateStudySession(s.id, { status: "skipped" }).catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" })),
    remove: (s) => void remove(s),
  };

  return (
    <>
      <PageHeader
        title="Study planner"
        subtitle={plannerSubtitle(minutesByWeekday)}
        actions={
          <>
            <Button onClick={() => setAvailabilityOpen(true)}>Availability</Button>
            <Button onClick={() => openLogger()}>Log study</Button>
            <Button
              variant="primary"
              icon={<WandSparkles size={15} />}
              disabled={!data}
              onClick={() => void suggest()}
            >
              Suggest a plan
            </Button>
          </>
        }
      />
      <div className="page-body">
        {query.error && <ErrorBanner error={query.error} onRetry={query.reload} />}
        <div className="hstack gap-8 week-bar">
          <h2 className="h2">{weekTitle(week, currentWeek)}</h2>
          <span className="faint">{`${formatMinutes(plannedTotal(weekSessions.filter((s) => s.plannedDate)))} planned`}</span>
          <span className="grow" />
          <IconButton label="Previous week" onClick={() => setWeek((w) => addDays(w, -7))}>
            <ChevronLeft size={16} />
          </IconButton>
          <Button size="sm" variant="ghost" onClick={() => setWeek(currentWeek)}>
            This week
          </Button>
          <IconButton label="Next week" onClick={() => setWeek((w) => addDays(w, 7))}>
            <ChevronRight size={16} />
          </IconButton>
        </div>
        {!data && !query.error ? (
          <Skeleton count={2} height={190} />
        ) : (
          <div className="plan-week-scroll">
            <div className="plan-week">
              {days.map((date) => {
                const list = byDay.get(date) ?? [];
                const planned = list.reduce((n, s) => n + sessionMinutes(s), 0);
                return (
                  <div
                    key={date}
                    className={cls("plan-day", date === today && "today", date < today && "past", dragOver === date && "drag-over")}
                    data-date={date}
                    aria-label={dateFormats.long(date)}
                    onDragStart={startCardDrag}
                    onDragOver={(e) => {
                      e.preventDefault();
                      e.dataTransfer.dropEffect = "move";
                      if (dragOver !== date) setDragOver(date);
                    }}
                    onDragLeave={(e) => {
                      if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setDragOver((d) => (d === date ? null : d));
                    }}
                    onDrop={(e) => {
                      e.preventDefault();
                      setDragOver(null);
                      const id = Number(e.dataTransfer.getData(DRAG_TYPE));
                      if (Number.isInteger(id) && id > 0) void drop(id, date);
                    }}
                  >
                    <div className="plan-day-head">
                      <span className="faint">{dateFormats.weekday(date).slice(0, 3)}</span>
                      <span className="plan-day-num">{Number(date.slice(8, 10))}</span>
                      <span className="faint plan-day-load" title="Planned / available">
                        {dayLoad(planned, availableOn(date, minutesByWeekday))}
                      </span>
                    </div>
                    <div className="stack gap-6">
                      <AnimatePresence initial={false}>
                        {(animateLayout ? list : list.slice(0, FIRST_SCREEN_CARDS)).map((s) => (
                          <SessionCard
                            key={s.id}
                            session={s}
                            course={s.courseId !== null ? courseById.get(s.courseId) : undefined}
                            actions={actions}
                            animateLayout={animateLayout}
                            enter={stage === "live"}
                          />
                        ))}
                      </AnimatePresence>
                    </div>
                  </div>
                );
              })}
            </div>
          </div>
        )}

        <section className="stack gap-8">
          <SectionHead title="Exams and deadlines" aside="Add topics to exams for a more precise plan" />
          {data && deadlines.length === 0 ? (
            <div className="panel">
              <EmptyState title="Nothing due in the next six weeks" mood="rest" compact>
                Add exams and assignments with due dates, and they’ll appear here for planning.
              </EmptyState>
            </div>
          ) : (
            // A busy term has hundreds of deadlines: only the rows near the screen are drawn.
            <div className="group" role="list" aria-label="Exams and deadlines">
              <VirtualRows
                measureAfterPaint
                count={deadlines.length}
                estimateSize={DEADLINE_ROW_HEIGHT}
                rowKey={(i) => deadlines[i]!.id}
                renderRow={(i, place) => {
                  const a = deadlines[i]!;
                  const course = a.courseId !== null ? courseById.get(a.courseId) : undefined;
                  const topics = topicsOf.get(a.id) ?? [];
                  return (
                    <div {...place} role="listitem" className="deadline">
                      <div className="row deadline-row" style={{ "--item": course?.color ?? "var(--caramel)" } as CSSProperties}>
                        <span className="deadline-bar" aria-hidden />
                        <span className="grow deadline-title">{a.title}</span>
                        {course && <span className="faint">{courseLabel(course)}</span>}
                        <span className="muted">{dueLabel(a.dueDate, today)}</span>
                        <span className="faint deadline-progress">{progressLine(a, topics, studyOf.get(a.id))}</span>
                      </div>
                      {(a.kind === "exam" || a.kind === "quiz") && <TopicList courseId={a.courseId} assignmentId={a.id} topics={topics} />}
                    </div>
                  );
                }}
              />
            </div>
          )}
        </section>

        <section className="panel panel-pad how-planner-works">
          <h2 className="h2">How the planner works</h2>
          <p>It looks at every open deadline and exam in the next six weeks and estimates the time each needs:</p>
          <ul>
            <li>your time estimate for an assignment, or a sensible default by type;</li>
            <li>for exam topics, more time when a topic is harder or your confidence is lower;</li>
            <li>minus time you’ve already planned or studied for it.</li>
          </ul>
          <p>
            Then it fills your available hours from today, always working on whatever has the most left per remaining day, mixing subjects within a day, and
            finishing exam prep the day before.
          </p>
          <p className="faint">Nothing is added until you review the suggestion.</p>
        </section>
      </div>
      <AvailabilityDialog open={availabilityOpen} onClose={() => setAvailabilityOpen(false)} />
      <ProposalDialog
        request={proposal}
        onClose={() => setProposal(null)}
        topics={data?.topics ?? []}
      />
    </>
  );
}
