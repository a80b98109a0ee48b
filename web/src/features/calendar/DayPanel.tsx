// The selected day beside the month grid: its items in order, each with what it is and when.
import { Plus } from "lucide-react";
import type { CSSProperties } from "react";
import { useCourses } from "../../context";
import { courseLabel } from "../../data";
import { dateFormats, formatMinutes, parseLocalDate } from "../../lib/dates";
import { itemsByDay } from "../../shared/calendar/itemRules";
import { EVENT_KIND_LABELS, itemKey, type CalendarItem } from "../../shared/calendar/items";
import { Button, cls, IsolatedList } from "../../ui";
import { VirtualRows } from "../../ui/VirtualRows";
import { clockLabel } from "./calendarView";
import { inLocalZone } from "../../lib/zoneFormat";

const monthDay = inLocalZone(() => new Intl.DateTimeFormat(undefined, { month: "long", day: "numeric" }));
/** A day's row before it is measured: a title over its sub-line. */
const DAY_ROW_HEIGHT = 48;

/** What the item is, when, and its course: the parts of the line under its title. */
export function itemSublineParts(item: CalendarItem, courseName: (id: number | null) => string): string[] {
  const parts: string[] = [];
  const row = item.ref as { courseId?: number | null; kind?: keyof typeof EVENT_KIND_LABELS; plannedMinutes?: number | null };
  parts.push(item.type === "event" ? (EVENT_KIND_LABELS[row.kind ?? "event"] ?? "Event") : item.type === "assignment" ? "Due" : "Study");
  if (item.start !== null) parts.push(item.end !== null ? `${clockLabel(item.start)}–${clockLabel(item.end)}` : clockLabel(item.start));
  else if (item.type === "session" && row.plannedMinutes) parts.push(formatMinutes(row.plannedMinutes));
  const course = courseName(row.courseId ?? null);
  if (course) parts.push(course);
  return parts;
}

export function DayPanel({ date, items, onOpen, onAdd }: { date: string; items: readonly CalendarItem[]; onOpen: (item: CalendarItem) => void; onAdd: () => void }) {
  const { courseById } = useCourses();
  const list = itemsByDay(items.filter((i) => i.date === date)).get(date) ?? [];
  const courseName = (id: number | null) => {
    const c = id === null ? undefined : courseById.get(id);
    return c ? courseLabel(c) : "";
  };
  return (
    <aside className="day-panel panel" aria-label="Selected day">
      <h2 className="h2">{dateFormats.weekday(date)}</h2>
      <div className="faint">{monthDay().format(parseLocalDate(date))}</div>
      {list.length === 0 ? (
        <p className="muted day-panel-empty">Nothing scheduled.</p>
      ) : (
        // A busy day of a full term holds dozens of items: only the rows near the screen are drawn.
        // They are measured as the browser lays out the month's first frame: looking for the
        // scroller and the list's place in it while the month was committed laid the page out then.
        <ul className="day-panel-list">
          <VirtualRows
            measureAfterPaint
            count={list.length}
            estimateSize={DAY_ROW_HEIGHT}
            rowKey={(i) => itemKey(list[i]!)}
            renderRow={(i, place) => {
              const item = list[i]!;
              return (
                <li {...place}>
                  <button type="button" className={cls("day-panel-row", item.done && "done")} onClick={() => onOpen(item)} style={{ "--item": item.color } as CSSProperties}>
                    <span className="day-panel-bar" aria-hidden />
                    <span className="stack">
                      <bdi className="day-panel-title">{item.title}</bdi>
                      <span className="faint day-panel-sub">
                        <IsolatedList parts={itemSublineParts(item, courseName)} />
                      </span>
                    </span>
                  </button>
                </li>
              );
            }}
          />
        </ul>
      )}
      <Button size="sm" icon={<Plus size={14} />} onClick={onAdd}>
        Add event
      </Button>
    </aside>
  );
}
