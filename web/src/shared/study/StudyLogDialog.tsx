// The dialog that logs study done away from the timer, or marks a planned block done.
import { useEffect, useId, useState, type FormEvent } from "react";
import { useCourses } from "../../context";
import { errorMessage } from "../../data";
import { logStudySession, markSessionDone, type StudySession } from "../../data/entities";
import { todayString } from "../../lib/dates";
import { enterAdds } from "../editors/enterKey";
import { focusTexts, useFocus } from "../focus";
import { logDateError } from "./logDate";
import { Button, Field, Input, Modal, NumberInput, Select, useToast } from "../../ui";

export interface StudyLogDialogProps {
  open: boolean;
  onClose: () => void;
  /** A planned session to mark done; null to log new study. */
  session?: StudySession | null;
}

const DEFAULT_MINUTES = 30;

export function StudyLogDialog({ open, onClose, session = null }: StudyLogDialogProps) {
  const { courses } = useCourses();
  const toast = useToast();
  const id = useId();
  const today = todayString();
  const { quickStart } = useFocus();
  const [title, setTitle] = useState("");
  const [courseId, setCourseId] = useState<number | null>(null);
  const [minutes, setMinutes] = useState<number | null>(DEFAULT_MINUTES);
  const [date, setDate] = useState(today);
  const [saving, setSaving] = useState(false);
  const [starting, setStarting] = useState(false);
  const [startRefused, setStartRefused] = useState(false);

  useEffect(() => {
    if (!open) return;
    setTitle(session?.title ?? "");
    setCourseId(session?.courseId ?? null);
    setMinutes(session?.plannedMinutes ?? DEFAULT_MINUTES);
    setDate(session?.plannedDate ?? todayString());
    setSaving(false);
    setStarting(false);
    setStartRefused(false);
  }, [open, session]);

  const planned = session !== null;
  // Marking a planned block done files it by the plan; only a new log takes its day from the field.
  const dateError = planned ? null : logDateError(date, today);
  const canSave = title.trim() !== "" && minutes !== null && minutes > 0 && dateError === null;

  const save = async (e?: FormEvent) => {
    e?.preventDefault();
    if (!canSave || saving || minutes === null) return;
    setSaving(true);
    try {
      if (session) await markSessionDone(session, minutes);
      else await logStudySession({ title, courseId, plannedDate: date, actualMinutes: minutes });
      onClose();
      toast.show(`Logged ${minutes} min`);
    } catch (err) {
      toast.show(errorMessage(err), { tone: "error" });
    } finally {
      setSaving(false);
    }
  };

  // The dialog closes only once the timer runs: a session already running refuses here, and a failed
  // write is toasted, with what was typed still in the fields either way.
  const startTimer = async () => {
    if (starting) return;
    setStarting(true);
    setStartRefused(false);
    const outcome = await quickStart({ title: title.trim(), courseId, refusal: "caller" });
    setStarting(false);
    if (outcome === "started") onClose();
    else if (outcome === "busy") setStartRefused(true);
  };

  return (
    <Modal
      open={open}
      onClose={onClose}
      size="narrow"
      title={planned ? "Mark session done" : "Log study time"}
      description={planned ? "How long did you actually study?" : "Record time you studied away from the timer."}
      footer={
        <>
          {!planned && (
            <Button variant="ghost" disabled={title.trim() === ""} busy={starting} onClick={() => void startTimer()}>
              Start timer instead
            </Button>
          )}
          <span className="spacer" />
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" disabled={!canSave} busy={saving} onClick={() => void save()}>
            Save
          </Button>
        </>
      }
    >
      {startRefused && (
        <p className="banner info" role="alert">
          {focusTexts.finishFirst}
        </p>
      )}
      <form className="stack gap-12" onSubmit={(e) => void save(e)} onKeyDown={(e) => enterAdds(e, () => void save())} noValidate>
        {!planned && (
          <>
            <Field label="What did you study?" htmlFor={`${id}-title`}>
              <Input id={`${id}-title`} placeholder="e.g. Neuron anatomy" value={title} onChange={(e) => setTitle(e.target.value)} autoFocus />
            </Field>
            <Field label="Course" htmlFor={`${id}-course`}>
              <Select id={`${id}-course`} value={courseId ?? ""} onChange={(e) => setCourseId(e.target.value === "" ? null : Number(e.target.value))}>
                <option value="">No course</option>
                {courses
                  .filter((c) => !c.archived)
                  .map((c) => (
                    <option key={c.id} value={c.id}>
                      {c.code || c.name}
                    </option>
                  ))}
              </Select>
            </Field>
          </>
        )}
        <Field label="Minutes" htmlFor={`${id}-minutes`}>
          <NumberInput id={`${id}-minutes`} min={1} step={5} value={minutes} onChange={setMinutes} />
        </Field>
        {!planned && (
          <Field label="Date" htmlFor={`${id}-date`} error={dateError}>
            <Input
              id={`${id}-date`}
              type="date"
              max={today}
              value={date}
              aria-invalid={dateError !== null}
              onChange={(e) => setDate(e.target.value)}
            />
          </Field>
        )}
      </form>
    </Modal>
  );
}
