// One assignment in a list: done toggle, title, due label and details, priority mark, mark, menu.
import { MoreHorizontal } from "lucide-react";
import { useRef, type MouseEvent } from "react";
import { formatMinutes, todayString } from "../../lib/dates";
import { errorMessage } from "../../data";
import { DoneToggle, IconButton, Menu, cls, keepFocusInList, useMenu, useToast } from "../../ui";
import type { VirtualRowProps } from "../../ui/VirtualRows";
import { CourseChip } from "../courses/CourseChip";
import { shortPercent } from "../../engines/grading/round";
import { KIND_LABELS, PRIORITY_LABELS } from "../../data/entities";
import { dueLabel } from "./time";
import type { Assignment } from "../../data/entities";
import { setAssignmentStatus } from "../../data/entities";
import { useAssignmentActions } from "../editors/useAssignmentActions";
import "./assignments.css";

/** round(earned ÷ possible × 1000) ÷ 10, or null when there is no usable mark. */
export function markPercent(a: Pick<Assignment, "pointsEarned" | "pointsPossible">): number | null {
  if (a.pointsEarned === null || a.pointsEarned === undefined || !a.pointsPossible) return null;
  return Math.round((a.pointsEarned / a.pointsPossible) * 1000) / 10;
}

export function AssignmentRow({
  assignment,
  showCourse = true,
  onEdit,
  place,
}: {
  assignment: Assignment;
  showCourse?: boolean;
  onEdit: (assignment: Assignment) => void;
  /** Given when the row is one of a windowed list's: its measuring ref and its place in the list. */
  place?: VirtualRowProps;
}) {
  const { toggleDone, remove } = useAssignmentActions();
  const menu = useMenu();
  // What opened the menu (the "More" button, or the row for a right-click): Delete keeps the focus in
  // the list from there, since the menu hands the focus back to it just before the row goes.
  const opener = useRef<HTMLElement | null>(null);
  const openMenu = (event: MouseEvent<HTMLElement>) => {
    opener.current = event.currentTarget;
    menu.openAt(event);
  };
  const toast = useToast();
  const done = assignment.status === "done";
  const due = dueLabel(assignment, todayString());
  const percent = markPercent(assignment);
  const priority = assignment.priority >= 2 && !done ? PRIORITY_LABELS[assignment.priority] : null;

  return (
    <>
      <div
        {...place}
        role={place ? "listitem" : undefined}
        className={cls("row interactive assignment-row", done && "is-done")}
        onDoubleClick={() => onEdit(assignment)}
        onContextMenu={openMenu}
      >
        <DoneToggle
          done={done}
          onToggle={(toggle) => {
            // The row may leave the list (a done item drops out of "Coming up"): the focus stays in the list.
            keepFocusInList(toggle, ".assignment-row", '[role="checkbox"]');
            void toggleDone(assignment);
          }}
          label={done ? `Mark “${assignment.title}” not done` : `Mark “${assignment.title}” done`}
        />
        <button type="button" className="assignment-main" onClick={() => onEdit(assignment)}>
          <span className="assignment-title">{assignment.title}</span>
          <span className="assignment-sub">
            {showCourse && <CourseChip courseId={assignment.courseId} />}
            <span className={cls("due-label", due.tone && `tone-${due.tone}`)}>{due.text}</span>
            {assignment.kind !== "assignment" && <span>{KIND_LABELS[assignment.kind]}</span>}
            {assignment.status === "in_progress" && <span>In progress</span>}
            {assignment.estimatedMinutes !== null && <span>{formatMinutes(assignment.estimatedMinutes)}</span>}
          </span>
        </button>
        {priority && (
          <span
            className={cls("priority-mark", assignment.priority === 3 ? "urgent" : "high")}
            title={`${priority} priority`}
            aria-label={`${priority} priority`}
          >
            !
          </span>
        )}
        {percent !== null && <span className="assignment-mark">{shortPercent(percent, 1)}</span>}
        <IconButton label="More" size="sm" onClick={openMenu}>
          <MoreHorizontal size={16} />
        </IconButton>
      </div>
      {menu.anchor && (
        <Menu
          anchor={menu.anchor}
          onClose={menu.close}
          items={[
            { label: "Edit…", onSelect: () => onEdit(assignment) },
            ...(assignment.status === "todo"
              ? [
                  {
                    label: "Mark in progress",
                    onSelect: () =>
                      void setAssignmentStatus(assignment, "in_progress").catch((e: unknown) =>
                        toast.show(errorMessage(e), { tone: "error" }),
                      ),
                  },
                ]
              : []),
            {
              label: "Delete",
              danger: true,
              separatorBefore: true,
              onSelect: () => {
                if (opener.current) keepFocusInList(opener.current, ".assignment-row", '[role="checkbox"]');
                void remove(assignment);
              },
            },
          ]}
        />
      )}
    </>
  );
}
