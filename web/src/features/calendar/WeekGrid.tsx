// The week as a time grid: an all-day row, then 07:00 to 24:00 at 44 px an hour, items placed side
// by side where they overlap, and drops that snap to a quarter hour.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type DragEvent, type MouseEvent } from "react";
import { addDays, dateFormats, todayString } from "../../lib/dates";
import { CalendarPill } from "../../shared/calendar/MonthGrid";
import { itemsByDay } from "../../shared/calendar/itemRules";
import { itemKey, type CalendarItem } from "../../shared/calendar/items";
import { itemEnd, layoutOverlaps, type PlacedItem } from "../../shared/calendar/layoutOverlaps";
import { dropChanges, UNTIMED, type DropTime } from "../../shared/calendar/moveCalendarItem";
import { cls } from "../../ui";
import {
  blockHeight,
  blockTop,
  drawnEnd,
  clockLabel,
  FIRST_HOUR_LABEL,
  GRID_HEIGHT,
  GRID_START,
  HOUR_PX,
  initialScroll,
  LAST_HOUR_LABEL,
  minutesAt,
  openingRange,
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

type WeekBlockProps = { item: CalendarItem; column: number; columns: number };

/**
 * One timed item on the grid. It carries no handlers of its own: the grid's body answers clicks and
 * drag starts for all of a week's blocks (`blockKeyOf`), so that drawing a busy week's hundreds of
 * blocks makes no closures for each. A block whose item and place are unchanged is not drawn again:
 * a drag over the grid draws the grid again at each quarter hour it passes, and the week's own read
 * draws it again when it answers.
 */
const WeekBlock = memo(function WeekBlock({ item, columns, column }: WeekBlockProps) {
  const start = item.start ?? GRID_START;
  const height = blockHeight(start, itemEnd(item));
  const title = item.type === "assignment" ? `Due: ${item.title}` : item.title;
  return (
    <button
      type="button"
      draggable
      className={cls("week-block", `week-block-${item.type}`, item.done && "done")}
      data-key={itemKey(item)}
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
    >
      <span className="week-block-title">{title}</span>
      {height > TALL_BLOCK_PX && <span className="week-block-time">{clockLabel(start)}</span>}
    </button>
  );
}, drawnAlike);

/** Whether two blocks draw the same: a read that answers again with the same rows draws nothing again. */
function drawnAlike({ item: a, ...at }: WeekBlockProps, { item: b, ...to }: WeekBlockProps): boolean {
  return (
    at.column === to.column &&
    at.columns === to.columns &&
    a.type === b.type &&
    a.id === b.id &&
    a.title === b.title &&
    a.color === b.color &&
    a.start === b.start &&
    a.end === b.end &&
    a.done === b.done
  );
}

/** The key of the item whose block an event of the grid's body came from, if it came from one. */
function blockKeyOf(target: EventTarget): string | undefined {
  return target instanceof Element ? (target.closest<HTMLElement>(".week-block")?.dataset.key ?? undefined) : undefined;
}

interface DayColumn {
  date: string;
  allDay: CalendarItem[];
  placed: PlacedItem<CalendarItem>[];
}

/** Whether a placed block reaches into `range` (px from the grid's top). */
function blockIn({ item }: PlacedItem<CalendarItem>, range: { top: number; bottom: number }): boolean {
  const start = item.start ?? GRID_START;
  const top = blockTop(start);
  return top < range.bottom && top + blockHeight(start, itemEnd(item)) > range.top;
}

/** The week's seven days with their all-day items and their timed items placed side by side. */
function dayColumns(from: string, items: readonly CalendarItem[]): DayColumn[] {
  const days = Array.from({ length: 7 }, (_, i) => addDays(from, i));
  const to = days[6]!;
  // The items can still be a wider range's (the month's, until the week's own read answers).
  const byDay = itemsByDay(items.filter((item) => item.date >= from && item.date <= to));
  return days.map((date) => {
    const list = byDay.get(date) ?? [];
    // Blocks side by side where they are drawn side by side: a multi-day event fills its first day.
    const timed = list.filter((item) => item.start !== null).map((item) => (drawnEnd(item) === item.end ? item : { ...item, end: drawnEnd(item) }));
    return { date, allDay: list.filter((item) => item.start === null), placed: layoutOverlaps(timed) };
  });
}

export function WeekGrid({ from, items, onOpen, onMove, onCreate }: WeekGridProps) {
  const today = todayString();
  const columns = useMemo(() => dayColumns(from, items), [from, items]);
  const scroller = useRef<HTMLDivElement>(null);
  const [hover, setHover] = useState<{ date: string; minutes: number } | null>(null);
  const [allDayOver, setAllDayOver] = useState<string | null>(null);
  const [now, setNow] = useState(nowMinutes);

  // The grid's first frame draws only the blocks that the time area shows as it opens (a quarter
  // hour either side to spare); the rest are drawn in the frame right after it. A busy week has hundreds
  // of blocks, and each one made the switch to the week longer by its drawing, styling and layout,
  // although at any hour a good part of them is out of view. Nothing the student can see is left
  // out of the first frame, and a block scrolled to in it is there by the next; from then on the
  // grid is the one drawn at once: the same blocks in the same order, so tabbing, dragging and
  // what is read out are unchanged.
  const [allDrawn, setAllDrawn] = useState(false);
  useEffect(() => {
    if (allDrawn) return;
    const drawAll = () => setAllDrawn(true);
    let afterFrame: ReturnType<typeof setTimeout> | undefined;
    // A task queued from the next frame's callbacks runs once that frame has been painted. A window
    // out of sight has no frames: the time-out draws the rest there.
    const frame = requestAnimationFrame(() => {
      afterFrame = setTimeout(drawAll, 0);
    });
    const unseen = setTimeout(drawAll, 250);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(afterFrame);
      clearTimeout(unseen);
    };
  }, [allDrawn]);
  const opening = allDrawn ? null : openingRange(now, window.innerHeight);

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
  const itemOf = (key: string | undefined) => (key === undefined ? undefined : items.find((item) => itemKey(item) === key));
  const dragged = (e: DragEvent) => itemOf(e.dataTransfer.getData(DRAG_TYPE));
  const openBlock = (e: MouseEvent) => {
    const item = itemOf(blockKeyOf(e.target));
    if (!item) return;
    e.stopPropagation();
    onOpen(item);
  };
  const dragBlock = (e: DragEvent) => {
    const key = blockKeyOf(e.target);
    if (key === undefined) return;
    e.dataTransfer.setData(DRAG_TYPE, key);
    e.dataTransfer.effectAllowed = "move";
  };

  return (
    <div className="week-grid">
      <div className="week-row week-head">
        <div className="week-gutter" />
        {columns.map(({ date }) => (
          <div key={date} className={cls("week-day-head", date === today && "today")}>
            <span>{dateFormats.weekday(date).slice(0, 3)}</span>
            <span className="week-day-num">{Number(date.slice(8, 10))}</span>
          </div>
        ))}
      </div>
      <div className="week-row week-all-day">
        <div className="week-gutter">all-day</div>
        {columns.map(({ date, allDay }) => (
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
            {allDay.map((item) => (
              <CalendarPill key={itemKey(item)} item={item} onOpen={onOpen} />
            ))}
          </div>
        ))}
      </div>
      <div className="week-scroll" ref={scroller}>
        <div className="week-row week-body" style={{ height: GRID_HEIGHT }} onClick={openBlock} onDragStart={dragBlock}>
          <div className="week-gutter week-hours">
            {HOURS.map((h) => (
              <span key={h} className="week-hour" style={{ top: (h * 60 - GRID_START) / 60 * HOUR_PX }}>
                {clockLabel(h * 60)}
              </span>
            ))}
          </div>
          {columns.map(({ date, placed }) => (
              <div
                key={date}
                className={cls("week-column", date === today && "today")}
                data-date={date}
                aria-label={dateFormats.long(date)}
                onDoubleClick={(e) => {
                  // A double click on a block is two clicks that open it, not a new event.
                  if (blockKeyOf(e.target) === undefined) onCreate(date, minutesAt(offsetIn(e)));
                }}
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
                {(opening ? placed.filter((p) => blockIn(p, opening)) : placed).map(({ item, column, columns }) => (
                  <WeekBlock key={itemKey(item)} item={item} column={column} columns={columns} />
                ))}
                {hover?.date === date && <span className="week-drop-line" style={{ top: blockTop(hover.minutes) }} />}
                {date === today && now >= GRID_START && <span className="week-now" style={{ top: blockTop(now) }} />}
              </div>
          ))}
        </div>
      </div>
    </div>
  );
}
