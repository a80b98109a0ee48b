// The month grid shared by the Calendar page and the Assignments page's calendar view: 42 day cells
// from a Monday, pills that can be dragged to another day, and a selected day.
import { useMemo, useState, type CSSProperties, type DragEvent, type KeyboardEvent } from "react";
import { addDays, dateFormats, minutesToTime, todayString } from "../../lib/dates";
import { cls } from "../../ui/cls";
import { isDoneItem, itemsByDay, monthCellOrder } from "./itemRules";
import { compactTime, itemKey, type CalendarItem } from "./items";
import "./monthGrid.css";

export const WEEKDAY_HEADERS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];
const MAX_PILLS = 3;
const MAX_DOTS = 4;
const DRAG_TYPE = "text/plain";

export interface MonthGridProps {
  /** Any date in the month shown; days outside it are drawn faint. */
  monthOf: string;
  /** The first cell, a Monday. */
  from: string;
  items: readonly CalendarItem[];
  selected?: string | null;
  onSelect?: (date: string) => void;
  onOpen: (item: CalendarItem) => void;
  onMove: (item: CalendarItem, date: string) => void;
}

export { isDoneItem };

export function CalendarPill({ item, onOpen }: { item: CalendarItem; onOpen: (item: CalendarItem) => void }) {
  const done = isDoneItem(item);
  const time = item.type !== "event" && item.start !== null ? compactTime(dateFormats.time(minutesToTime(item.start))) : "";
  return (
    <button
      type="button"
      draggable
      className={cls("cal-pill", `cal-pill-${item.type}`, done && "done")}
      style={{ "--item": item.color } as CSSProperties}
      title={item.title}
      onClick={(e) => {
        e.stopPropagation();
        onOpen(item);
      }}
      onDragStart={(e) => {
        e.dataTransfer.setData(DRAG_TYPE, itemKey(item));
        e.dataTransfer.effectAllowed = "move";
      }}
    >
      {item.type === "assignment" && <span className="cal-mark drop" aria-hidden />}
      {item.type === "session" && <span className="cal-mark ring" aria-hidden />}
      {time && <span className="cal-time">{time}</span>}
      <span className="cal-title">{item.title}</span>
    </button>
  );
}

export function MonthGrid({ monthOf, from, items, selected, onSelect, onOpen, onMove }: MonthGridProps) {
  const [dragOver, setDragOver] = useState<string | null>(null);
  const today = todayString();
  const month = monthOf.slice(0, 7);
  const days = Array.from({ length: 42 }, (_, i) => addDays(from, i));
  // Read once per list of items, not on every render: a drag re-renders the grid at each cell it
  // crosses, and a full term's month holds a couple of thousand items.
  const byDay = useMemo(() => itemsByDay(items), [items]);
  const byKey = useMemo(() => new Map(items.map((item) => [itemKey(item), item])), [items]);

  const drop = (e: DragEvent, date: string) => {
    e.preventDefault();
    setDragOver(null);
    const item = byKey.get(e.dataTransfer.getData(DRAG_TYPE));
    if (item && item.date !== date) onMove(item, date);
  };

  return (
    <div className="month-grid">
      <div className="month-head" aria-hidden>
        {WEEKDAY_HEADERS.map((d) => (
          <div key={d}>{d}</div>
        ))}
      </div>
      <div className="month-cells">
        {days.map((date) => {
          const list = monthCellOrder(byDay.get(date) ?? []);
          const more = list.length - MAX_PILLS;
          const select = onSelect ? () => onSelect(date) : undefined;
          return (
            <div
              key={date}
              className={cls(
                "month-cell",
                date.slice(0, 7) !== month && "outside",
                date === today && "today",
                selected === date && "selected",
                dragOver === date && "drag-over",
                select && "selectable-day",
              )}
              // A group, not a button: a day holds its items' own buttons. The keyboard chooses the
              // day through its number, a button of its own; the pointer anywhere in the cell.
              aria-label={dateFormats.long(date)}
              role={select ? "group" : undefined}
              onClick={select}
              onKeyDown={
                select
                  ? (e: KeyboardEvent) => {
                      if (e.key === "Enter" && e.target === e.currentTarget) select();
                    }
                  : undefined
              }
              onDragOver={(e) => {
                e.preventDefault();
                e.dataTransfer.dropEffect = "move";
                if (dragOver !== date) setDragOver(date);
              }}
              onDragLeave={(e) => {
                if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setDragOver((d) => (d === date ? null : d));
              }}
              onDrop={(e) => drop(e, date)}
            >
              {select ? (
                <button type="button" className="day-num" aria-label={dateFormats.long(date)} aria-pressed={selected === date}>
                  {Number(date.slice(8, 10))}
                </button>
              ) : (
                <span className="day-num">{Number(date.slice(8, 10))}</span>
              )}
              <div className="cal-pills">
                {list.slice(0, MAX_PILLS).map((item) => (
                  <CalendarPill key={itemKey(item)} item={item} onOpen={onOpen} />
                ))}
                {more > 0 && <span className="cal-more">{more} more</span>}
              </div>
              <div className="cal-dots" aria-hidden>
                {list.slice(0, MAX_DOTS).map((item) => (
                  <span key={itemKey(item)} className="cal-dot" style={{ background: item.color }} />
                ))}
              </div>
            </div>
          );
        })}
      </div>
    </div>
  );
}
