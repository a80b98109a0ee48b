// Classes, exams, deadlines and study sessions on one calendar: a month with the selected day beside
// it, or a week on a time grid; anything can be dragged to another day or time.
import { ChevronLeft, ChevronRight, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { errorMessage } from "../../data";
import { getAssignment, type Assignment, type CalendarEvent } from "../../data/entities";
import { minutesToTime, monthStart, todayString } from "../../lib/dates";
import { MonthGrid } from "../../shared/calendar/MonthGrid";
import type { CalendarItem } from "../../shared/calendar/items";
import { fullEvent, fullSession } from "../../shared/calendar/calendarRows";
import { moveCalendarItem, type DropTime } from "../../shared/calendar/moveCalendarItem";
import { useCalendarItems } from "../../shared/calendar/useCalendarItems";
import { AssignmentEditor } from "../../shared/editors/AssignmentEditor";
import { useStudyLog } from "../../shared/study/StudyLogProvider";
import { Button, IconButton, PageHeader, Segmented, Skeleton, useToast } from "../../ui";
import { calendarRange, calendarTitle, moveToast, stepAnchor, SUBTITLE_COARSE, SUBTITLE_FINE, type CalendarView } from "./calendarView";
import { DayPanel } from "./DayPanel";
import { EventEditor } from "./EventEditor";
import { WeekGrid } from "./WeekGrid";
import "./calendar.css";

type EditorState = { event: CalendarEvent | null; date: string; start?: string } | null;

function coarsePointer(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;
}

const VIEW_OPTIONS: { value: CalendarView; label: string }[] = [
  { value: "month", label: "Month" },
  { value: "week", label: "Week" },
];

function typingIn(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.tagName === "SELECT" || target.isContentEditable);
}

export default function CalendarPage() {
  const toast = useToast();
  const today = todayString();
  const [view, setView] = useState<CalendarView>("month");
  const [anchor, setAnchor] = useState(today);
  const [selected, setSelected] = useState(today);
  const [eventEditor, setEventEditor] = useState<EditorState>(null);
  const [assignment, setAssignment] = useState<Assignment | null>(null);
  const { openLogger } = useStudyLog();

  const range = calendarRange(view, anchor);
  const { items, loading } = useCalendarItems(range.from, range.to);

  const step = (direction: 1 | -1) => setAnchor((a) => (view === "month" ? stepAnchor("month", monthStart(a), direction) : stepAnchor("week", a, direction)));

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || typingIn(e.target)) return;
      if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
      e.preventDefault();
      const direction = e.key === "ArrowLeft" ? -1 : 1;
      setAnchor((a) => (view === "month" ? stepAnchor("month", monthStart(a), direction) : stepAnchor("week", a, direction)));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [view]);

  // The calendar holds only what it draws of each row: its editors get the whole row, read on opening.
  const readAndOpen = async (item: CalendarItem) => {
    if (item.type === "session" && item.done) return;
    try {
      if (item.type === "event") {
        const event = await fullEvent(item.id);
        if (event) setEventEditor({ event, date: item.date });
      } else if (item.type === "assignment") {
        const row = await getAssignment(item.id);
        if (row) setAssignment(row);
      } else {
        const session = await fullSession(item.id);
        if (session) openLogger(session);
      }
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };
  const open = (item: CalendarItem) => void readAndOpen(item);

  const move = async (item: CalendarItem, date: string, time: DropTime) => {
    try {
      await moveCalendarItem(item, date, time);
      toast.show(moveToast(item.title, date, typeof time === "number" ? time : null));
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };

  return (
    <>
      <PageHeader
        title={calendarTitle(view, anchor)}
        subtitle={coarsePointer() ? SUBTITLE_COARSE : SUBTITLE_FINE}
        actions={
          <>
            <Segmented label="View" value={view} onChange={setView} options={VIEW_OPTIONS} />
            <IconButton label="Previous" onClick={() => step(-1)}>
              <ChevronLeft size={16} />
            </IconButton>
            <Button
              onClick={() => {
                setAnchor(today);
                setSelected(today);
              }}
            >
              Today
            </Button>
            <IconButton label="Next" onClick={() => step(1)}>
              <ChevronRight size={16} />
            </IconButton>
            <Button variant="primary" icon={<Plus size={15} />} onClick={() => setEventEditor({ event: null, date: selected })}>
              New event
            </Button>
          </>
        }
      />
      <div className="page-body">
        {loading ? (
          <Skeleton count={4} height={96} />
        ) : view === "month" ? (
          <div className="calendar-month">
            <MonthGrid
              monthOf={anchor}
              from={range.from}
              items={items}
              selected={selected}
              onSelect={setSelected}
              onOpen={open}
              onMove={(item, date) => void move(item, date, null)}
            />
            <DayPanel date={selected} items={items} onOpen={open} onAdd={() => setEventEditor({ event: null, date: selected })} />
          </div>
        ) : (
          <WeekGrid
            from={range.from}
            items={items}
            onOpen={open}
            onMove={(item, date, minutes) => void move(item, date, minutes)}
            onCreate={(date, minutes) => setEventEditor({ event: null, date, start: minutesToTime(minutes) })}
          />
        )}
      </div>
      <EventEditor
        open={eventEditor !== null}
        onClose={() => setEventEditor(null)}
        event={eventEditor?.event ?? null}
        defaultDate={eventEditor?.date ?? selected}
        defaultStart={eventEditor?.start}
      />
      <AssignmentEditor open={assignment !== null} onClose={() => setAssignment(null)} assignment={assignment} />
    </>
  );
}
