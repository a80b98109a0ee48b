// The course list, grouped by term, with each course's grade and open work.
import { MoreHorizontal, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { useCourses, useNavigation } from "../../context";
import { courseLabel, errorMessage, restoreDeleted } from "../../data";
import { GradeRing } from "../../shared/grading/GradeRing";
import { shortPercent } from "../../engines/grading/round";
import { useCourseSummaries, type CourseSummary } from "../../shared/grading/courseSummaries";
import { useLetterScale } from "../../shared/grading/useLetterScale";
import { todayString } from "../../lib/dates";
import {
  Button,
  EmptyState,
  ErrorBanner,
  FilterChip,
  IconButton,
  Input,
  Menu,
  PageHeader,
  Select,
  Skeleton,
  cls,
  useConfirm,
  useMenu,
  useToast,
} from "../../ui";
import { CourseEditor } from "../../shared/editors/CourseEditor";
import { distinctTerms, groupCourses, NO_TERM, type CourseSort } from "./courseList";
import { deleteCourse, setCourseArchived } from "../../data/entities";
import type { Course } from "../../data/entities";
import "./courses.css";

export const NO_COURSES_TEXT =
  "Start with the courses on your timetable. You’ll be able to add grading categories, assignments and materials to each.";

export function workLine(summary: Pick<CourseSummary, "open" | "total"> | undefined): string {
  if (!summary || summary.total === 0) return "No assignments yet";
  return summary.open === 0 ? "All work done" : `${summary.open} open`;
}

/** Asks, soft-deletes the course, and offers Undo. Resolves to true once it is deleted. */
export function useDeleteCourse() {
  const confirm = useConfirm();
  const toast = useToast();
  return async (course: { id: number; code: string; name: string }, message: string): Promise<boolean> => {
    const label = courseLabel(course);
    const ok = await confirm({
      title: `Delete ${label}?`,
      message,
      confirmLabel: "Move to Recently deleted",
      destructive: true,
    });
    if (!ok) return false;
    try {
      await deleteCourse(course);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
      return false;
    }
    toast.show(`Moved ${label} to Recently deleted`, {
      action: {
        label: "Undo",
        run: () =>
          void restoreDeleted("courses", course.id, `Restored ${label}`).catch((e: unknown) =>
            toast.show(errorMessage(e), { tone: "error" }),
          ),
      },
    });
    return true;
  };
}

function CourseRow({
  course,
  summary,
  onEdit,
}: {
  course: Course;
  summary: CourseSummary | undefined;
  onEdit: (course: Course) => void;
}) {
  const { navigate } = useNavigation();
  const toast = useToast();
  const scale = useLetterScale();
  const menu = useMenu();
  const remove = useDeleteCourse();
  const rounding = course.gradeRounding;
  const current = summary?.result.current ?? null;
  const open = () => navigate({ name: "course", id: course.id });
  const archive = (archived: boolean) =>
    setCourseArchived(course, archived).catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" }));

  return (
    <>
      <div
        className={cls("row interactive course-row", course.archived ? "archived" : null)}
        // The row holds the options button, so it is no button itself: the pointer opens the course
        // anywhere on it, the keyboard through the course's name.
        onClick={open}
        onContextMenu={menu.openAt}
      >
        <GradeRing grade={current} decimals={rounding} color={course.color} scale={scale} />
        <div className="course-text">
          <button type="button" className="course-name course-open">
            <strong>{courseLabel(course)}</strong>
            {course.code && <span>{course.name}</span>}
          </button>
          <div className="assignment-sub">
            {course.instructor && <bdi>{course.instructor}</bdi>}
            {course.credits !== null && course.credits !== undefined && <span>{`${course.credits} units`}</span>}
            <span>{workLine(summary)}</span>
          </div>
        </div>
        {current !== null && <span className="course-grade">{shortPercent(current, rounding)}</span>}
        <IconButton label="Course options" size="sm" onClick={menu.openAt}>
          <MoreHorizontal size={16} />
        </IconButton>
      </div>
      {menu.anchor && (
        <Menu
          anchor={menu.anchor}
          onClose={menu.close}
          items={[
            { label: "Edit course…", onSelect: () => onEdit(course) },
            course.archived
              ? { label: "Unarchive", onSelect: () => void archive(false) }
              : { label: "Archive", onSelect: () => void archive(true) },
            {
              label: "Delete…",
              danger: true,
              onSelect: () =>
                void remove(course, "The course and its assignments move to Recently deleted in Settings, where you can restore them."),
            },
          ]}
        />
      )}
    </>
  );
}

export default function Courses() {
  const { navigate } = useNavigation();
  const { courses } = useCourses();
  const today = todayString();
  const [search, setSearch] = useState("");
  const [term, setTerm] = useState<string | null>(null);
  const [sort, setSort] = useState<CourseSort>("code");
  const [showArchived, setShowArchived] = useState(false);
  // The archived courses' work (most of it, after a few years) is read only when they are shown.
  const { summaries, error, reload } = useCourseSummaries(courses, today, !showArchived);
  const [editing, setEditing] = useState<Course | null>(null);
  const [creating, setCreating] = useState(false);

  const terms = useMemo(() => distinctTerms(courses), [courses]);
  // A chosen term that no course has any more (or a select that has gone) must not keep hiding every course.
  const termShown = terms.length >= 2 && term !== null && terms.includes(term) ? term : null;
  const active = courses.filter((c) => !c.archived).length;
  const groups = groupCourses(
    courses,
    { search, term: termShown, sort, showArchived },
    (c) => summaries?.get(c.id)?.result.current ?? null,
  );

  return (
    <>
      <PageHeader
        title="Courses"
        subtitle={courses.length > 0 ? `${active} active` : undefined}
        actions={
          <Button variant="primary" icon={<Plus size={15} />} onClick={() => setCreating(true)}>
            New course
          </Button>
        }
      />
      <div className="page-body">
        {error && <ErrorBanner error={error} onRetry={reload} />}
        {courses.length === 0 ? (
          <EmptyState
            title="No courses yet"
            actions={
              <Button variant="primary" onClick={() => setCreating(true)}>
                Add your first course
              </Button>
            }
          >
            {NO_COURSES_TEXT}
          </EmptyState>
        ) : (
          <>
            <div className="toolbar">
              <Input
                type="search"
                placeholder="Search courses"
                aria-label="Search courses"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
              {terms.length >= 2 && (
                <Select
                  aria-label="Term"
                  value={termShown === null ? "\u0000all" : termShown}
                  onChange={(e) => setTerm(e.target.value === "\u0000all" ? null : e.target.value)}
                >
                  <option value={"\u0000all"}>All terms</option>
                  {terms.map((t) => (
                    <option key={t} value={t}>
                      {t || NO_TERM}
                    </option>
                  ))}
                </Select>
              )}
              <Select aria-label="Sort" value={sort} onChange={(e) => setSort(e.target.value as CourseSort)}>
                <option value="code">Sort by code</option>
                <option value="name">Sort by name</option>
                <option value="grade">Sort by grade</option>
              </Select>
              <FilterChip active={showArchived} onClick={() => setShowArchived((v) => !v)}>
                Show archived
              </FilterChip>
            </div>
            {summaries === null && !error ? (
              <Skeleton count={4} height={52} />
            ) : groups.length === 0 ? (
              <p className="muted">No courses match.</p>
            ) : (
              groups.map((g) => (
                <section key={g.title}>
                  <h2 className="group-title">{g.title}</h2>
                  <div className="group">
                    {g.courses.map((c) => (
                      <CourseRow key={c.id} course={c} summary={summaries?.get(c.id)} onEdit={setEditing} />
                    ))}
                  </div>
                </section>
              ))
            )}
          </>
        )}
      </div>
      <CourseEditor
        open={creating}
        onClose={() => setCreating(false)}
        onCreated={(id) => navigate({ name: "course", id })}
      />
      <CourseEditor open={editing !== null} onClose={() => setEditing(null)} course={editing} />
    </>
  );
}
