// One course: overview, its assignments, its grades, its materials and notes, and its study.
import { MoreHorizontal, Pencil, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigation, useShortcut } from "../../context";
import { courseLabel, errorMessage, useQuery } from "../../data";
import { GradeCalculator } from "../../shared/grading/GradeCalculator";
import { GradeRing } from "../../shared/grading/GradeRing";
import { Library } from "../../shared/materials/Library";
import { courseGrades, roundTo, shortPercent } from "../../engines/grading/gradeMath";
import { letterFor } from "../../engines/grading/scales";
import { useLetterScale } from "../../shared/grading/useLetterScale";
import { addDays, dateFormats, formatMinutes, todayString } from "../../lib/dates";
import { plural } from "../../lib/plural";
import { Button, EmptyState, IconButton, IsolatedList, Menu, PageHeader, SectionHead, Skeleton, Tabs, useMenu, useToast } from "../../ui";
import { AssignmentEditor } from "../../shared/editors/AssignmentEditor";
import { AssignmentRow } from "../../shared/assignments/AssignmentRow";
import { CourseEditor } from "../../shared/editors/CourseEditor";
import { TopicList } from "../../shared/study/TopicList";
import { useDeleteCourse } from "./CoursesPage";
import { listCourseDecks, listCourseQuizzes, recentSessions, studiedMinutes } from "./courseStudy";
import { getCourse, listAssignments, listCategories, listStudyTopics, paintableCourse, setCourseArchived } from "../../data/entities";
import type { Assignment, Course } from "../../data/entities";
import "../../shared/grading/grades.css";
import "./courses.css";

export const COURSE_TABS = [
  { value: "overview", label: "Overview" },
  { value: "assignments", label: "Assignments" },
  { value: "grades", label: "Grades" },
  { value: "materials", label: "Materials" },
  { value: "study", label: "Study" },
] as const;
export type CourseTab = (typeof COURSE_TABS)[number]["value"];

function isTab(tab: string | undefined): tab is CourseTab {
  return COURSE_TABS.some((t) => t.value === tab);
}

/** Term, instructor and units, those present. */
export function courseSubtitleParts(course: Pick<Course, "term" | "instructor" | "credits">): string[] {
  const parts: string[] = [];
  if (course.term) parts.push(course.term);
  if (course.instructor) parts.push(course.instructor);
  if (course.credits !== null && course.credits !== undefined) parts.push(`${course.credits} units`);
  return parts;
}

function useCourseWork(courseId: number) {
  return useQuery(
    ["assignments", "grade_categories", "courses"],
    async () => {
      const [assignments, categories] = await Promise.all([listAssignments({ courseId }), listCategories(courseId)]);
      return { assignments, categories };
    },
    [courseId],
  );
}

function Overview({ course, onTab, onEdit }: { course: Course; onTab: (tab: CourseTab) => void; onEdit: (a: Assignment) => void }) {
  const scale = useLetterScale();
  const today = todayString();
  const work = useCourseWork(course.id);
  const studied = useQuery(["study_sessions"], () => studiedMinutes(course.id, addDays(today, -27), today), [course.id, today]);
  if (!work.data) return <Skeleton count={4} />;
  const { assignments, categories } = work.data;
  const result = courseGrades(course, categories, assignments, today);
  const done = assignments.filter((a) => a.status === "done").length;
  const upNext = assignments.filter((a) => a.status !== "done").slice(0, 6);
  const d = course.gradeRounding;

  return (
    <div className="stack gap-16">
      <div className="figures">
        <button type="button" className="figure" onClick={() => onTab("grades")}>
          <span className="figure-label">Current grade</span>
          <span className="hstack gap-8">
            <GradeRing grade={result.current} decimals={d} color={course.color} scale={scale} />
            <span className="figure-value">
              {result.current === null ? "—" : `${letterFor(result.current, d, scale).letter} · ${shortPercent(result.current, d)}`}
            </span>
          </span>
        </button>
        <div className="figure">
          <span className="figure-label">Assignments done</span>
          <span className="figure-value">{`${done} / ${assignments.length}`}</span>
        </div>
        <div className="figure">
          <span className="figure-label">Studied, last 4 weeks</span>
          <span className="figure-value">{formatMinutes(studied.data ?? 0)}</span>
        </div>
        <div className="figure">
          <span className="figure-label">Graded so far</span>
          <span className="figure-value">{`${roundTo(result.gradedWeight, 0)}%`}</span>
          <span className="figure-note">of the course weight</span>
        </div>
      </div>

      <section>
        <SectionHead
          title="Up next"
          aside={
            <button type="button" className="link-btn" onClick={() => onTab("assignments")}>
              All
            </button>
          }
        />
        {upNext.length === 0 ? (
          <div className="panel">
            <EmptyState title="No open work" compact>
              Add assignments from the course outline as they come up.
            </EmptyState>
          </div>
        ) : (
          <div className="group">
            {upNext.map((a) => (
              <AssignmentRow key={a.id} assignment={a} showCourse={false} onEdit={onEdit} />
            ))}
          </div>
        )}
      </section>

      <section>
        <SectionHead title="Syllabus notes" />
        <div className="panel panel-pad">
          {course.syllabus ? (
            <div className="syllabus selectable">{course.syllabus}</div>
          ) : (
            <p className="faint">Paste key policies, office hours, or the weekly outline via Edit.</p>
          )}
        </div>
      </section>

      {categories.length > 0 && (
        <section>
          <SectionHead title="Grading" />
          <div className="group course-grading">
            {categories.map((c) => {
              const r = result.categories.find((x) => x.id === c.id);
              return (
                <div key={c.id} className="row">
                  <span className="grow" title={c.name}>
                    {c.name}
                  </span>
                  <span className="muted">{`${roundTo(c.weight, 2)}%`}</span>
                  <span className="course-grade">{r?.average === null || !r ? "—" : shortPercent(r.average, 1)}</span>
                </div>
              );
            })}
          </div>
        </section>
      )}
    </div>
  );
}

function AssignmentsTab({ course, onEdit }: { course: Course; onEdit: (a: Assignment) => void }) {
  const work = useCourseWork(course.id);
  const [showDone, setShowDone] = useState(false);
  const quickAddKey = useShortcut("Ctrl+N");
  if (!work.data) return <Skeleton count={4} />;
  const open = work.data.assignments.filter((a) => a.status !== "done");
  const done = work.data.assignments.filter((a) => a.status === "done");
  if (open.length === 0 && done.length === 0) {
    return (
      <div className="panel">
        <EmptyState title="No assignments yet">
          {quickAddKey ? `Use the Assignment button above, or press ${quickAddKey}.` : "Use the Assignment button above."}
        </EmptyState>
      </div>
    );
  }
  return (
    <div className="stack gap-8">
      {open.length > 0 && (
        <div className="group">
          {open.map((a) => (
            <AssignmentRow key={a.id} assignment={a} showCourse={false} onEdit={onEdit} />
          ))}
        </div>
      )}
      {done.length > 0 && (
        <button type="button" className="link-btn" onClick={() => setShowDone((v) => !v)}>
          {showDone ? `Hide ${done.length} completed` : `Show ${done.length} completed`}
        </button>
      )}
      {showDone && done.length > 0 && (
        <div className="group">
          {done.map((a) => (
            <AssignmentRow key={a.id} assignment={a} showCourse={false} onEdit={onEdit} />
          ))}
        </div>
      )}
    </div>
  );
}

function StudyTab({ course }: { course: Course }) {
  const { navigate } = useNavigation();
  const today = todayString();
  const data = useQuery(
    ["study_topics", "study_sessions", "assignments", "flashcard_decks", "flashcards", "quizzes", "quiz_attempts"],
    async () => {
      const [topics, sessions, decks, quizzes, assignments] = await Promise.all([
        listStudyTopics(course.id),
        recentSessions(course.id, addDays(today, -90), addDays(today, 60)),
        listCourseDecks(course.id),
        listCourseQuizzes(course.id),
        listAssignments({ courseId: course.id, status: "open", kinds: ["exam", "quiz"] }),
      ]);
      return { topics, sessions, decks, quizzes, assignments };
    },
    [course.id, today],
  );
  if (!data.data) return <Skeleton count={4} />;
  const { topics, sessions, decks, quizzes, assignments } = data.data;
  const linked = new Set(assignments.map((a) => a.id));
  const general = topics.filter((t) => t.assignmentId === null || !linked.has(t.assignmentId));

  return (
    <div className="stack gap-16">
      <section>
        <SectionHead title="Topics" aside="Rate difficulty and confidence to guide the planner" />
        <div className="stack gap-8">
          {assignments.map((a) => (
            <div key={a.id} className="panel panel-pad">
              <div className="hstack gap-8">
                <strong>{a.title}</strong>
                <span className="faint">{a.dueDate ? dateFormats.short(a.dueDate) : "No date"}</span>
              </div>
              <TopicList courseId={course.id} assignmentId={a.id} topics={topics.filter((t) => t.assignmentId === a.id)} />
            </div>
          ))}
          <div className="panel panel-pad">
            <strong>General review</strong>
            <TopicList courseId={course.id} assignmentId={null} topics={general} />
          </div>
        </div>
      </section>

      <section>
        <SectionHead title="Recent study" />
        {sessions.length === 0 ? (
          <p className="faint">Logged study for this course will appear here.</p>
        ) : (
          <div className="group">
            {sessions.map((s) => (
              <div key={s.id} className="row">
                <span className="grow">{s.title}</span>
                <span className="muted">{`${dateFormats.short(s.plannedDate)}, ${s.actualMinutes ?? 0} min`}</span>
              </div>
            ))}
          </div>
        )}
      </section>

      <section>
        <SectionHead
          title="Practice"
          aside={
            <button type="button" className="link-btn" onClick={() => navigate({ name: "assistant" })}>
              Open study assistant
            </button>
          }
        />
        {decks.length === 0 && quizzes.length === 0 ? (
          <p className="faint">Flashcard decks and quizzes for this course will appear here.</p>
        ) : (
          <div className="group">
            {decks.map((d) => (
              <div key={`d${d.id}`} className="row">
                <span className="grow">{d.title}</span>
                <span className="muted">{`${plural(d.cards, "card", "cards")}${d.due > 0 ? `, ${d.due} due` : ""}`}</span>
              </div>
            ))}
            {quizzes.map((q) => (
              <div key={`q${q.id}`} className="row">
                <span className="grow">{q.title}</span>
                <span className="muted">{`${plural(q.questions, "question", "questions")}${q.best !== null ? `, best ${q.best}%` : ""}`}</span>
              </div>
            ))}
          </div>
        )}
      </section>
    </div>
  );
}

export default function CoursePage({ id, tab }: { id: number; tab?: string }) {
  const { navigate, goBack, canGoBack } = useNavigation();
  const toast = useToast();
  const menu = useMenu();
  const remove = useDeleteCourse();
  const query = useQuery(["courses"], async () => {
    const course = await getCourse(id);
    return course && paintableCourse(course);
  }, [id]);
  const [current, setCurrent] = useState<CourseTab>(isTab(tab) ? tab : "overview");
  const [editingCourse, setEditingCourse] = useState(false);
  const [editor, setEditor] = useState<{ assignment: Assignment | null } | null>(null);
  // Moving to another tab of the same course keeps this page; the route's tab still decides.
  useEffect(() => {
    if (isTab(tab)) setCurrent(tab);
  }, [tab]);

  const back = canGoBack ? { label: "Back", onClick: goBack } : { label: "Courses", onClick: () => navigate({ name: "courses" }) };

  if (query.data === undefined && query.loading) {
    return (
      <div className="page-body">
        <div style={{ height: 40 }} />
        <Skeleton count={4} height={52} />
      </div>
    );
  }
  const course = query.data ?? null;
  if (!course) {
    return (
      <>
        <PageHeader title="Course not found" back={back} />
        <div className="page-body">
          <EmptyState
            title="This course isn’t available"
            actions={
              <>
                <Button onClick={() => navigate({ name: "courses" })}>Back to Courses</Button>
                <Button onClick={() => navigate({ name: "settings", section: "trash" })}>Open Recently deleted</Button>
              </>
            }
          >
            It may have been moved to Recently deleted.
          </EmptyState>
        </div>
      </>
    );
  }

  const subtitle = (
    <>
      <IsolatedList parts={courseSubtitleParts(course)} />
      {course.archived ? <span className="chip">Archived</span> : null}
    </>
  );
  const archive = (archived: boolean) =>
    setCourseArchived(course, archived).catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" }));
  const openEditor = (assignment: Assignment) => setEditor({ assignment });

  return (
    <>
      <PageHeader
        back={back}
        title={
          <span className="course-title">
            <span className="square" style={{ background: course.color }} />
            <span className="code" title={courseLabel(course)}>
              {courseLabel(course)}
            </span>
            {course.code && (
              <span className="name" title={course.name}>
                {course.name}
              </span>
            )}
          </span>
        }
        subtitle={subtitle}
        actions={
          <>
            <Button icon={<Pencil size={14} />} onClick={() => setEditingCourse(true)}>
              Edit
            </Button>
            <Button variant="primary" icon={<Plus size={15} />} onClick={() => setEditor({ assignment: null })}>
              Assignment
            </Button>
            <IconButton label="More" onClick={menu.openAt}>
              <MoreHorizontal size={16} />
            </IconButton>
          </>
        }
      />
      <div className="page-body">
        <Tabs value={current} onChange={setCurrent} tabs={COURSE_TABS.map((t) => ({ value: t.value, label: t.label }))} />
        <div className="tab-body">
          {current === "overview" && <Overview course={course} onTab={setCurrent} onEdit={openEditor} />}
          {current === "assignments" && <AssignmentsTab course={course} onEdit={openEditor} />}
          {current === "grades" && <GradeCalculator course={course} />}
          {current === "materials" && <Library courseId={course.id} />}
          {current === "study" && <StudyTab course={course} />}
        </div>
      </div>
      {menu.anchor && (
        <Menu
          anchor={menu.anchor}
          onClose={menu.close}
          items={[
            course.archived
              ? { label: "Unarchive", onSelect: () => void archive(false) }
              : { label: "Archive course", onSelect: () => void archive(true) },
            {
              label: "Delete course…",
              danger: true,
              onSelect: () =>
                void remove(course, "The course and everything in it moves to Recently deleted in Settings, where you can restore it.").then(
                  (deleted) => {
                    if (deleted) navigate({ name: "courses" });
                  },
                ),
            },
          ]}
        />
      )}
      <CourseEditor open={editingCourse} onClose={() => setEditingCourse(false)} course={course} />
      <AssignmentEditor
        open={editor !== null}
        onClose={() => setEditor(null)}
        assignment={editor?.assignment ?? null}
        defaults={editor?.assignment ? undefined : { courseId: course.id }}
      />
    </>
  );
}
