// The week as a time grid: an all-day row, then 07:00 to 24:00 at 44 px an hour, items placed side
// by side where they overlap, and drops that snap to a quarter hour.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type DragEvent } from "react";
import { addDays, dateFormats, todayString } from "../../lib/dates";
import { CalendarPill } from "../../shared/calendar/MonthGrid";
import { itemsByDay } from "../../shared/calendar/itemRules";
import { itemKey, type CalendarItem } from "../../shared/calendar/items";
import { itemEnd, layoutOverlaps } from "../../shared/calendar/layoutOverlaps";
import { dropChanges, UNTIMED, type DropTime } from "../../shared/calendar/moveCalendarItem";
import { cls } from "../../ui";
import {
  blockHeight,
  blockTop,
  clockLabel,
  FIRST_HOUR_LABEL,
  GRID_HEIGHT,
  GRID_START,
  HOUR_PX,
  initialScroll,
  LAST_HOUR_LABEL,
  minutesAt,
} from "./calendarView";

const DRAG_TYPE = "text/plain";
const HOURS = Array.from({ length: LAST_HOUR_LABEL - FIRST_HOUR_LABEL + 1 }, (_, i) => FIRST_HOUR_LABEL + i);
const TALL_BLOCK_PX = 30;

export interface WeekGridProps {
  from: string;
  items: readonly CalendarItem[];
  onOpen: (item: CalendarItem) => void;
  onMove: (item: CalendarItem, date: string, time: DropTime) => void;
  onCreate: (date: string, minutes: number) => void;
}

function nowMinutes(): number {
  const now = new Date();
  return now.getHours() * 60 + now.getMinutes();
}

function WeekBlock({ item, columns, column, onOpen }: { item: CalendarItem; column: number; columns: number; onOpen: (item: CalendarItem) => void }) {
  const start = item.start ?? GRID_START;
  const height = blockHeight(start, itemEnd(item));
  const title = item.type === "assignment" ? `Due: ${item.title}` : item.title;
  return (
    <button
      type="button"
      draggable
      className={cls("week-block", `week-block-${item.type}`, item.done && "done")}
      style={
        {
          "--item": item.color,
          top: blockTop(start),
          height,
          // Plain percentages, the 2 px either side being the block's margin: a calc() of its own
          // for each of a busy week's hundreds of blocks took longer to style than the rest of it.
          left: `${(column / columns) * 100}%`,
          right: `${((columns - column - 1) / columns) * 100}%`,
        } as CSSProperties
      }
      title={title}
      onClick={(e) => {
        e.stopPropagation();
        onOpen(item);
      }}
      onDoubleClick={(e) => e.stopPropagation()}
      onDragStart={(e) => {
        e.dataTransfer.setData(DRAG_TYPE, itemKey(item));
        e.dataTransfer.effectAllowed = "move";
      }}
    >
      <span className="week-block-title">{title}</span>
      {height > TALL_BLOCK_PX && <span className="week-block-time">{clockLabel(start)}</span>}
    </button>
  );
}

export function WeekGrid({ from, items, onOpen, onMove, onCreate }: WeekGridProps) {
  const today = todayString();
  const days = Array.from({ length: 7 }, (_, i) => addDays(from, i));
  const byDay = useMemo(() => itemsByDay(items), [items]);
  const byKey = useMemo(() => new Map(items.map((item) => [itemKey(item), item])), [items]);
  const scroller = useRef<HTMLDivElement>(null);
  const [hover, setHover] = useState<{ date: string; minutes: number } | null>(null);
  const [allDayOver, setAllDayOver] = useState<string | null>(null);
  const [now, setNow] = useState(nowMinutes);

  // The time area opens at the hour before now. The position is set once the browser has laid the
  // grid out for its first frame (a resize observer's first report comes then, before the paint):
  // set as the grid is committed, it made script lay out the whole week at once, a frame early.
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const top = initialScroll(nowMinutes());
    if (typeof ResizeObserver === "undefined") {
      element.scrollTop = top;
      return;
    }
    const observer = new ResizeObserver(() => {
      observer.disconnect();
      element.scrollTop = top;
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [from]);

  useEffect(() => {
    const timer = setInterval(() => setNow(nowMinutes()), 60_000);
    return () => clearInterval(timer);
  }, []);

  const offsetIn = (e: { clientY: number; currentTarget: Element }) => e.clientY - e.currentTarget.getBoundingClientRect().top;
  const dragged = (e: DragEvent) => byKey.get(e.dataTransfer.getData(DRAG_TYPE));

  return (
    <div className="week-grid">
      <div className="week-row week-head">
        <div className="week-gutter" />
        {days.map((date) => (
          <div key={date} className={cls("week-day-head", date === today && "today")}>
            <span>{dateFormats.weekday(date).slice(0, 3)}</span>
            <span className="week-day-num">{Number(date.slice(8, 10))}</span>
          </div>
        ))}
      </div>
      <div className="week-row week-all-day">
        <div className="week-gutter">all-day</div>
        {days.map((date) => (
          <div
            key={date}
            className={cls("week-all-day-cell", allDayOver === date && "drag-over")}
            aria-label={`All day, ${dateFormats.long(date)}`}
            onDragOver={(e) => {
              e.preventDefault();
              e.dataTransfer.dropEffect = "move";
              if (allDayOver !== date) setAllDayOver(date);
            }}
            onDragLeave={() => setAllDayOver((d) => (d === date ? null : d))}
            onDrop={(e) => {
              e.preventDefault();
              setAllDayOver(null);
              const item = dragged(e);
              if (item && dropChanges(item, date, UNTIMED)) onMove(item, date, UNTIMED);
            }}
          >
            {(byDay.get(date) ?? [])
              .filter((item) => item.start === null)
              .map((item) => (
                <CalendarPill key={itemKey(item)} item={item} onOpen={onOpen} />
              ))}
          </div>
        ))}
      </div>
      <div className="week-scroll" ref={scroller}>
        <div className="week-row week-body" style={{ height: GRID_HEIGHT }}>
          <div className="week-gutter week-hours">
            {HOURS.map((h) => (
              <span key={h} className="week-hour" style={{ top: (h * 60 - GRID_START) / 60 * HOUR_PX }}>
                {clockLabel(h * 60)}
              </span>
            ))}
          </div>
          {days.map((date) => {
            const timed = (byDay.get(date) ?? []).filter((item) => item.start !== null);
            return (
              <div
                key={date}
                className={cls("week-column", date === today && "today")}
                data-date={date}
                aria-label={dateFormats.long(date)}
                onDoubleClick={(e) => onCreate(date, minutesAt(offsetIn(e)))}
                onDragOver={(e) => {
                  e.preventDefault();
                  e.dataTransfer.dropEffect = "move";
                  const minutes = minutesAt(offsetIn(e));
                  if (hover?.date !== date || hover.minutes !== minutes) setHover({ date, minutes });
                }}
                onDragLeave={(e) => {
                  if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setHover((h) => (h?.date === date ? null : h));
                }}
                onDrop={(e) => {
                  e.preventDefault();
                  setHover(null);
                  const item = dragged(e);
                  const minutes = minutesAt(offsetIn(e));
                  if (item && dropChanges(item, date, minutes)) onMove(item, date, minutes);
                }}
              >
                {HOURS.map((h) => (
                  <span key={h} className="week-line" style={{ top: (h * 60 - GRID_START) / 60 * HOUR_PX }} />
                ))}
                {layoutOverlaps(timed).map(({ item, column, columns }) => (
                  <WeekBlock key={itemKey(item)} item={item} column={column} columns={columns} onOpen={onOpen} />
                ))}
                {hover?.date === date && <span className="week-drop-line" style={{ top: blockTop(hover.minutes) }} />}
                {date === today && now >= GRID_START && <span className="week-now" style={{ top: blockTop(now) }} />}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
