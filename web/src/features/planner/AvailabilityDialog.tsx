// "When can you study?": the planner's weekly minutes, start time, session length and break.
import { useEffect, useId, useState } from "react";
import { useSettings } from "../../context";
import { errorMessage } from "../../data";
import { formatMinutes } from "../../lib/dates";
import type { AppSettings } from "../../settings";
import { Button, Field, Input, Modal, NumberInput, Select, useToast } from "../../ui";

type Planner = AppSettings["planner"];

/** Monday first on screen; the section keeps Sunday first. */
const DAYS: [string, number][] = [
  ["Monday", 1],
  ["Tuesday", 2],
  ["Wednesday", 3],
  ["Thursday", 4],
  ["Friday", 5],
  ["Saturday", 6],
  ["Sunday", 0],
];
const SESSION_CHOICES = [25, 30, 45, 50, 60, 90];
export const FALLBACK_START = "18:00";

export function AvailabilityDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { settings, updateSettings } = useSettings();
  const toast = useToast();
  const id = useId();
  const [draft, setDraft] = useState<Planner>(settings.planner);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (open) setDraft({ ...settings.planner, minutesByWeekday: [...settings.planner.minutesByWeekday] });
    // A fresh copy each time the dialog opens, not while it is open.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const setDay = (weekday: number, minutes: number) =>
    setDraft((d) => {
      const minutesByWeekday = Array.from({ length: 7 }, (_, i) => d.minutesByWeekday[i] ?? 0);
      minutesByWeekday[weekday] = minutes;
      return { ...d, minutesByWeekday };
    });

  const save = async () => {
    setSaving(true);
    try {
      await updateSettings("planner", { ...draft, startTime: draft.startTime || FALLBACK_START });
      onClose();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal
      open={open}
      onClose={onClose}
      title="When can you study?"
      description="The planner only schedules within these hours."
      footer={
        <>
          <span className="spacer" />
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" busy={saving} onClick={() => void save()}>
            Save
          </Button>
        </>
      }
    >
      <div className="stack gap-12">
        {DAYS.map(([name, weekday]) => {
          const minutes = draft.minutesByWeekday[weekday] ?? 0;
          return (
            <div key={name} className="availability-row">
              <span>{name}</span>
              <input
                type="range"
                min={0}
                max={480}
                step={15}
                aria-label={`${name} minutes`}
                value={minutes}
                onChange={(e) => setDay(weekday, Number(e.target.value))}
              />
              <span className="faint availability-value">{minutes === 0 ? "None" : formatMinutes(minutes)}</span>
            </div>
          );
        })}
        <div className="form-grid">
          <Field label="Usually start at" htmlFor={`${id}-start`}>
            <Input id={`${id}-start`} type="time" value={draft.startTime} onChange={(e) => setDraft((d) => ({ ...d, startTime: e.target.value }))} />
          </Field>
          <Field label="Session length" htmlFor={`${id}-length`}>
            <Select id={`${id}-length`} value={draft.sessionMinutes} onChange={(e) => setDraft((d) => ({ ...d, sessionMinutes: Number(e.target.value) }))}>
              {SESSION_CHOICES.map((m) => (
                <option key={m} value={m}>
                  {m} min
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Break between" htmlFor={`${id}-break`}>
            <div className="hstack gap-6 field-with-unit">
              <NumberInput
                id={`${id}-break`}
                min={0}
                max={60}
                step={5}
                aria-describedby={`${id}-break-unit`}
                value={draft.breakMinutes}
                onChange={(v) => setDraft((d) => ({ ...d, breakMinutes: v === null ? 0 : Math.min(60, Math.max(0, v)) }))}
              />
              <span id={`${id}-break-unit`} className="faint">
                min
              </span>
            </div>
          </Field>
        </div>
      </div>
    </Modal>
  );
}
