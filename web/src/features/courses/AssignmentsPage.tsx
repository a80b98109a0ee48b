// All work, grouped by when it is due, as a list or on a month calendar with drag-to-reschedule.
import { ChevronLeft, ChevronRight, Plus } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useCourses, useQuickAdd, useShortcut, withShortcut } from "../../context";
import { errorMessage, useQuery } from "../../data";
import { MonthGrid } from "../../shared/calendar/MonthGrid";
import type { CalendarItem } from "../../shared/calendar/items";
import { addMonths, dateFormats, monthStart, timeToMinutes, todayString, weekStart } from "../../lib/dates";
import {
  Button,
  EmptyState,
  ErrorBanner,
  FilterChip,
  IconButton,
  Input,
  PageHeader,
  Segmented,
  Select,
  Skeleton,
  useToast,
} from "../../ui";
import { VirtualRows } from "../../ui/VirtualRows";
import { AssignmentEditorDialog } from "../../shared/editors/lazyEditors";
import { AssignmentRow } from "../../shared/assignments/AssignmentRow";
import { applyStatusChip, filterByCourseAndKind, groupAssignments, isOverdue, noMatchTexts, type StatusChip } from "./assignmentList";
import { updateAssignment } from "../../data/entities";
import { assignmentsRead } from "./assignmentsReadAhead";
import { ASSIGNMENT_KINDS, KIND_LABELS, type AssignmentKind } from "../../data/entities";
import type { Assignment } from "../../data/entities";
import "./courses.css";

export const NO_ASSIGNMENTS_TEXT =
  "Add deadlines from your course outlines. Quick add understands things like “Lab report BIOL 186 due fri 5pm”.";
const UNCOURSED_COLOR = "var(--caramel)";
const NO_ASSIGNMENTS: Assignment[] = [];
/** An assignment row's height before it is measured: a title over its sub-line. */
const ASSIGNMENT_ROW_HEIGHT = 59;
/** Where the first group's rows start in the page before anything is measured: below the header, the toolbar and the group's title. */
const FIRST_GROUP_TOP = 175;
/** What stands between one group's last row and the next group's first: the gap and the group's title. */
const GROUP_GAP = 55;

/** Where each group's rows are expected to start in the page, from the estimated row height. */
export function estimatedGroupTops(sizes: readonly number[]): number[] {
  let top = FIRST_GROUP_TOP;
  return sizes.map((size) => {
    const at = top;
    top += size * ASSIGNMENT_ROW_HEIGHT + GROUP_GAP;
    return at;
  });
}

export function assignmentsSubtitle(list: readonly Pick<Assignment, "status" | "dueDate" | "courseId" | "kind">[], today: string): string {
  const open = list.filter((a) => a.status !== "done").length;
  const overdue = list.filter((a) => isOverdue(a, today)).length;
  return overdue > 0 ? `${open} open, ${overdue} overdue` : `${open} open`;
}

/** The assignments with a due date as month-grid items, in their course's colour. */
export function assignmentItems(list: readonly Assignment[], colorOf: (courseId: number) => string | undefined): CalendarItem<Assignment>[] {
  return list
    .filter((a) => a.dueDate)
    .map((a) => ({
      type: "assignment" as const,
      id: a.id,
      date: a.dueDate!.slice(0, 10),
      start: a.dueTime ? timeToMinutes(a.dueTime) : null,
      end: null,
      title: a.title,
      color: (a.courseId !== null ? colorOf(a.courseId) : undefined) ?? UNCOURSED_COLOR,
      ref: a,
      done: a.status === "done",
    }));
}

export default function Assignments() {
  const { courses, courseById } = useCourses();
  const { setQuickAddOpen } = useQuickAdd();
  const quickAddKey = useShortcut("Ctrl+N");
  const toast = useToast();
  const today = todayString();
  const [search, setSearch] = useState("");
  const [courseId, setCourseId] = useState<number | null>(null);
  const [kind, setKind] = useState<AssignmentKind | null>(null);
  const [chip, setChip] = useState<StatusChip>("open");
  const [view, setView] = useState<"list" | "calendar">("list");
  const [anchor, setAnchor] = useState(monthStart(today));
  const [editor, setEditor] = useState<{ assignment: Assignment | null } | null>(null);

  const query = useQuery(assignmentsRead.keys, assignmentsRead.read(search), [search], assignmentsRead.useTaken(search));
  const all = query.data ?? NO_ASSIGNMENTS;
  // A chosen course that has since been deleted falls back to all courses instead of hiding everything.
  const courseShown = courseId !== null && courseById.has(courseId) ? courseId : null;
  const filtered = useMemo(() => filterByCourseAndKind(all, { courseId: courseShown, kind }), [all, courseShown, kind]);
  const groups = useMemo(() => groupAssignments(applyStatusChip(filtered, chip, today), chip, today), [filtered, chip, today]);
  const groupTops = useMemo(() => estimatedGroupTops(groups.map((g) => g.items.length)), [groups]);
  const overdueCount = useMemo(() => filtered.filter((a) => isOverdue(a, today)).length, [filtered, today]);
  const openEditor = (assignment: Assignment | null) => setEditor({ assignment });
  // The editor renders nothing until it is first opened (its form, its reads and its session are
  // no part of the list's first render); its script is fetched once the list is up, so that the
  // first open does not wait for it.
  useEffect(() => void AssignmentEditorDialog.preload(), []);

  const move = async (item: CalendarItem, date: string) => {
    const a = item.ref as Assignment;
    try {
      await updateAssignment(a.id, { dueDate: date });
      toast.show(`Moved “${a.title}” to ${dateFormats.short(date)}`);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };

  const noneAtAll = query.data !== undefined && all.length === 0 && search.trim() === "";
  const empty = noMatchTexts(chip, {
    open: filtered.filter((a) => a.status !== "done").length,
    narrowed: search.trim() !== "" || courseShown !== null || kind !== null,
  });

  return (
    <>
      <PageHeader
        title="Assignments"
        subtitle={query.data ? assignmentsSubtitle(all, today) : undefined}
        actions={
          <>
            <Segmented
              label="View"
              value={view}
              onChange={setView}
              options={[
                { value: "list", label: "List" },
                { value: "calendar", label: "Calendar" },
              ]}
            />
            <Button variant="primary" icon={<Plus size={15} />} title={quickAddKey ? `Use ${quickAddKey} for quick add` : undefined} onClick={() => openEditor(null)}>
              New assignment
            </Button>
          </>
        }
      />
      <div className="page-body">
        {query.error && <ErrorBanner error={query.error} onRetry={query.reload} />}
        <div className="toolbar">
          <Input type="search" placeholder="Search" aria-label="Search" value={search} onChange={(e) => setSearch(e.target.value)} />
          <Select
            aria-label="Course"
            value={courseShown === null ? "" : String(courseShown)}
            onChange={(e) => setCourseId(e.target.value === "" ? null : Number(e.target.value))}
          >
            <option value="">All courses</option>
            {courses.map((c) => (
              <option key={c.id} value={c.id}>
                {c.code || c.name}
              </option>
            ))}
          </Select>
          <Select aria-label="Type" value={kind ?? ""} onChange={(e) => setKind(e.target.value === "" ? null : (e.target.value as AssignmentKind))}>
            <option value="">All types</option>
            {ASSIGNMENT_KINDS.map((k) => (
              <option key={k} value={k}>
                {KIND_LABELS[k]}
              </option>
            ))}
          </Select>
          {view === "list" && (
            <>
              <FilterChip active={chip === "open"} onClick={() => setChip("open")}>
                Open
              </FilterChip>
              <FilterChip active={chip === "overdue"} onClick={() => setChip("overdue")}>
                {`Overdue ${overdueCount}`}
              </FilterChip>
              <FilterChip active={chip === "done"} onClick={() => setChip("done")}>
                Done
              </FilterChip>
              <FilterChip active={chip === "all"} onClick={() => setChip("all")}>
                All
              </FilterChip>
            </>
          )}
        </div>

        {query.data === undefined && !query.error ? (
          <Skeleton count={4} height={52} />
        ) : query.data === undefined && view === "list" ? null : view === "calendar" ? (
          <section className="stack gap-8">
            <div className="hstack gap-8">
              <h2 className="h2 grow">{dateFormats.month(anchor)}</h2>
              <IconButton label="Previous month" onClick={() => setAnchor(addMonths(anchor, -1))}>
                <ChevronLeft size={16} />
              </IconButton>
              <Button size="sm" onClick={() => setAnchor(monthStart(today))}>
                Today
              </Button>
              <IconButton label="Next month" onClick={() => setAnchor(addMonths(anchor, 1))}>
                <ChevronRight size={16} />
              </IconButton>
            </div>
            <MonthGrid
              monthOf={anchor}
              from={weekStart(monthStart(anchor))}
              items={assignmentItems(filtered, (id) => courseById.get(id)?.color)}
              onOpen={(item) => openEditor(item.ref as Assignment)}
              onMove={(item, date) => void move(item, date)}
            />
          </section>
        ) : noneAtAll ? (
          <div className="panel">
            <EmptyState
              title="No assignments yet"
              actions={
                <>
                  <Button variant="primary" onClick={() => setQuickAddOpen(true)}>
                    {withShortcut("Quick add", quickAddKey)}
                  </Button>
                  <Button onClick={() => openEditor(null)}>New assignment</Button>
                </>
              }
            >
              {NO_ASSIGNMENTS_TEXT}
            </EmptyState>
          </div>
        ) : groups.length === 0 ? (
          <div className="panel">
            <EmptyState title={empty.title}>{empty.text}</EmptyState>
          </div>
        ) : (
          groups.map((g, at) => (
            <section key={g.title}>
              <h2 className="group-title">
                <span className={g.title === "Overdue" ? "tone-overdue" : undefined}>{g.title}</span>
                <span className="count">{g.items.length}</span>
              </h2>
              {/* Only the rows near the screen are drawn: a full term's work, every row with its
                  toggle, chip and menu, took most of a second to build and lay out. They are
                  measured as the browser lays out the first frame, not while it is built: measuring
                  each row as it was drawn laid the page out again and again, and the groups below
                  the first screen drew a screenful each before they knew where they stood. */}
              <div className="group" role="list" aria-label={g.title}>
                <VirtualRows
                  measureAfterPaint
                  estimatedTop={groupTops[at]}
                  count={g.items.length}
                  estimateSize={ASSIGNMENT_ROW_HEIGHT}
                  rowKey={(i) => g.items[i]!.id}
                  renderRow={(i, place) => <AssignmentRow assignment={g.items[i]!} onEdit={openEditor} place={place} />}
                />
              </div>
            </section>
          ))
        )}
      </div>
      <AssignmentEditorDialog open={editor !== null} onClose={() => setEditor(null)} assignment={editor?.assignment ?? null} />
    </>
  );
}
