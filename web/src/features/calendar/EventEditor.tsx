// The dialog that adds one event or a weekly series, or edits one event (saving while typing).
import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import { useCourses } from "../../context";
import { dateFieldError } from "../../lib/dates";
import { errorMessage, restoreDeleted, useAutosave } from "../../data";
import { deleteEvent, insertEvent, insertEventSeries, updateEvent, type CalendarEvent, type EventKind } from "../../data/entities";
import { plural } from "../../lib/plural";
import { EVENT_KIND_LABELS, EVENT_KINDS } from "../../shared/calendar/items";
import { eventRecord, formFromEvent, isEventFormValid, newEventForm, startTimeError, timeRangeError, untilError, weeklyDates, withEventDate, type EventForm } from "../../shared/calendar/eventRecord";
import { courseChoices } from "../../shared/editors/assignmentForm";
import { SaveStatus } from "../../shared/editors/SaveStatus";
import { enterAdds } from "../../shared/editors/enterKey";
import { useCloseSaved } from "../../shared/editors/useCloseSaved";
import { Button, cls, Field, Input, Modal, Select, Textarea, useToast } from "../../ui";
import "../../shared/editors/editors.css";

export interface EventEditorProps {
  open: boolean;
  onClose: () => void;
  event: CalendarEvent | null;
  defaultDate: string;
  defaultStart?: string;
}

const DAY_LETTERS = ["M", "T", "W", "T", "F", "S", "S"];
const DAY_NAMES = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"];
export const LOCATION_PLACEHOLDER = "e.g. Alder Hall 204";

export function EventEditor({ open, onClose, event, defaultDate, defaultStart }: EventEditorProps) {
  const { courses } = useCourses();
  const toast = useToast();
  const id = useId();
  const isNew = event === null;
  const [form, setForm] = useState<EventForm>(() => newEventForm(defaultDate, defaultStart));
  const [session, setSession] = useState(0);
  const [adding, setAdding] = useState(false);
  const addingNow = useRef(false);

  useEffect(() => {
    if (!open) return;
    setForm(event ? formFromEvent(event) : newEventForm(defaultDate, defaultStart));
    setSession((n) => n + 1);
    setAdding(false);
    addingNow.current = false;
    // Only on opening or another event: the defaults of a new event are read once.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, event?.id]);

  const dateError = dateFieldError(form.date);
  const untilProblem = untilError(form);
  const startError = startTimeError(form);
  const rangeError = timeRangeError(form);
  const valid = isEventFormValid(form);
  const record = eventRecord(form);
  const edit = useAutosave(
    record,
    (value) => (event ? updateEvent(event.id, { ...value, title: value.title.trim() }) : Promise.resolve()),
    { enabled: open && !isNew && valid, baselineKey: `${event?.id ?? "new"}:${session}`, keepKey: `event:${event?.id ?? "new"}` },
  );

  const set = <K extends keyof EventForm>(key: K, value: EventForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const closeSaved = useCloseSaved(edit.flush, onClose);
  const close = () => void closeSaved();

  const add = async (e?: FormEvent) => {
    e?.preventDefault();
    if (!valid || addingNow.current) return;
    addingNow.current = true;
    setAdding(true);
    try {
      const dates = form.repeat ? weeklyDates(form.date, form.until, form.days) : [];
      if (dates.length > 0) {
        const n = await insertEventSeries(dates.map((d) => eventRecord(form, d)));
        toast.show(`Added ${plural(n, "event", "events")}`);
      } else {
        await insertEvent(record);
      }
      onClose();
    } catch (err) {
      toast.show(errorMessage(err), { tone: "error" });
    } finally {
      addingNow.current = false;
      setAdding(false);
    }
  };

  const remove = async () => {
    if (!event) return;
    try {
      await deleteEvent(event);
      toast.show(`Moved “${event.title}” to Recently deleted`, {
        action: {
          label: "Undo",
          run: () => void restoreDeleted("events", event.id, `Restored “${event.title}”`).catch((err: unknown) => toast.show(errorMessage(err), { tone: "error" })),
        },
      });
      onClose();
    } catch (err) {
      toast.show(errorMessage(err), { tone: "error" });
    }
  };

  const toggleDay = (day: number) =>
    setForm((f) => ({ ...f, days: f.days.includes(day) ? f.days.filter((d) => d !== day) : [...f.days, day].sort((a, b) => a - b) }));

  return (
    <Modal
      open={open}
      onClose={close}
      title={isNew ? "New event" : "Edit event"}
      footer={
        isNew ? (
          <>
            <span className="spacer" />
            <Button onClick={onClose}>Cancel</Button>
            <Button variant="primary" disabled={!valid} busy={adding} onClick={() => void add()}>
              Add
            </Button>
          </>
        ) : (
          <>
            <Button variant="quiet-danger" onClick={() => void remove()}>
              Delete
            </Button>
            <span className="spacer" />
            <SaveStatus state={edit.state} error={edit.error} invalid={!valid} />
            <Button variant="primary" onClick={close}>
              Done
            </Button>
          </>
        )
      }
    >
      <form className="stack gap-12 event-form" onSubmit={(e) => (isNew ? void add(e) : e.preventDefault())} onKeyDown={(e) => enterAdds(e, isNew ? () => void add() : null)} noValidate>
        <Field label="Title" htmlFor={`${id}-title`}>
          <Input id={`${id}-title`} placeholder="e.g. BIOL 186 lecture" value={form.title} onChange={(e) => set("title", e.target.value)} autoFocus />
        </Field>
        <div className="form-grid">
          <Field label="Type" htmlFor={`${id}-kind`}>
            <Select id={`${id}-kind`} value={form.kind} onChange={(e) => set("kind", e.target.value as EventKind)}>
              {EVENT_KINDS.map((k) => (
                <option key={k} value={k}>
                  {EVENT_KIND_LABELS[k]}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Course" htmlFor={`${id}-course`}>
            <Select id={`${id}-course`} value={form.courseId ?? ""} onChange={(e) => set("courseId", e.target.value === "" ? null : Number(e.target.value))}>
              <option value="">None</option>
              {courseChoices(courses, event?.courseId ?? null).map((c) => (
                <option key={c.id} value={c.id}>
                  {c.code || c.name}
                </option>
              ))}
            </Select>
          </Field>
        </div>
        <div className="form-grid">
          <Field label="Date" htmlFor={`${id}-date`} error={dateError}>
            <Input id={`${id}-date`} type="date" required value={form.date} aria-invalid={dateError !== null} onChange={(e) => { const date = e.target.value; setForm((f) => withEventDate(f, date)); }} />
          </Field>
          <label className="check-row">
            <input type="checkbox" checked={form.allDay} onChange={(e) => set("allDay", e.target.checked)} /> All day
          </label>
        </div>
        {!form.allDay && (
          <div className="form-grid">
            <Field label="Starts" htmlFor={`${id}-start`} error={startError}>
              <Input id={`${id}-start`} type="time" value={form.start} aria-invalid={startError !== null} onChange={(e) => set("start", e.target.value)} />
            </Field>
            <Field label="Ends" htmlFor={`${id}-end`} error={rangeError}>
              <Input id={`${id}-end`} type="time" value={form.end} aria-invalid={rangeError !== null} onChange={(e) => set("end", e.target.value)} />
            </Field>
          </div>
        )}
        <Field label="Location" htmlFor={`${id}-location`}>
          <Input id={`${id}-location`} placeholder={LOCATION_PLACEHOLDER} value={form.location} onChange={(e) => set("location", e.target.value)} />
        </Field>
        {isNew && (
          <div className="stack gap-8">
            <label className="check-row">
              <input type="checkbox" checked={form.repeat} onChange={(e) => set("repeat", e.target.checked)} /> Repeat weekly
            </label>
            {form.repeat && (
              <div className="hstack gap-8 repeat-row">
                <div className="hstack gap-4" role="group" aria-label="Days">
                  {DAY_LETTERS.map((letter, day) => (
                    <button
                      key={day}
                      type="button"
                      className={cls("day-toggle", form.days.includes(day) && "on")}
                      aria-pressed={form.days.includes(day)}
                      aria-label={DAY_NAMES[day]}
                      onClick={() => toggleDay(day)}
                    >
                      {letter}
                    </button>
                  ))}
                </div>
                <span className="faint">until</span>
                <Input type="date" aria-label="Repeat until" min={form.date} value={form.until} aria-invalid={untilProblem !== null} onChange={(e) => set("until", e.target.value)} />
              </div>
            )}
            {untilProblem && (
              <div className="field-error" role="alert">
                {untilProblem}
              </div>
            )}
          </div>
        )}
        <Field label="Notes" htmlFor={`${id}-notes`}>
          <Textarea id={`${id}-notes`} rows={3} value={form.notes} onChange={(e) => set("notes", e.target.value)} />
        </Field>
      </form>
    </Modal>
  );
}
