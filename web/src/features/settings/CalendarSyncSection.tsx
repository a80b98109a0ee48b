// Calendar sync: the one-way Google Calendar mirror, switched on and off, what goes into it, the
// course colours, reminders and disconnecting. The account's Google connection is the page's to
// show and change: it comes in as props, so this screen knows nothing of the account itself.
import { Check } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useCourses } from "../../context";
import { errorMessage } from "../../data/errors";
import { forgetAllGoogleSyncRows } from "../../data/entities";
import { courseLabel } from "../../engines/google";
import {
  configuredGoogleApi,
  COURSE_CALENDAR_PREFIX,
  createGoogleApi,
  deleteCalendar,
  NEEDS_PERMISSION,
  runGoogleSync,
  useGoogleSyncRunning,
  type GoogleApi,
} from "../../google";
import { Button, Input, Modal, Select, Switch, useToast } from "../../ui";
import {
  CALENDAR_SYNC_TEXTS as T,
  CLASS_REMINDER_OPTIONS,
  courseColourHint,
  DUE_REMINDER_OPTIONS,
  dueReminderSlots,
  offersReconnect,
  SYNC_SWITCHES,
  syncFeedback,
  syncStatusHint,
  withDueReminder,
} from "./calendarSyncTexts";
import { Group, Row, useSettingsSection } from "./parts";

export const TURN_ON_RUN_DELAY_MS = 300;

export interface GoogleConnection {
  /** The account holds a Google connection. */
  connected: boolean;
  /** The connected Google account's display text, when the account reports one. */
  label?: string | null;
}

export interface CalendarSyncSectionProps {
  connection: GoogleConnection;
  /** The page's Google connection row, handed what a successful connect there does: turn syncing on. */
  connectionRow?: (onConnected: () => void) => ReactNode;
  /** Connects Google through the account; true when it is connected afterwards. */
  connect: () => Promise<boolean>;
  /** Removes the account's Google connection. */
  disconnect: () => Promise<void>;
  /** The Google client for removing calendars; the configured one by default. */
  api?: GoogleApi;
}

function useRunWithFeedback() {
  const toast = useToast();
  return async () => {
    try {
      const feedback = syncFeedback(await runGoogleSync());
      if (feedback) toast.show(feedback.text, { tone: feedback.tone });
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };
}

const silentRun = () => void runGoogleSync().catch(() => undefined);

export function CalendarSyncSection(props: CalendarSyncSectionProps) {
  const [google] = useSettingsSection("google");
  if (!google.connected || !props.connection.connected) return <SwitchedOff {...props} />;
  return <SwitchedOn {...props} />;
}

function SwitchedOff({ connection, connectionRow }: CalendarSyncSectionProps) {
  const [google, update] = useSettingsSection("google");
  const toast = useToast();
  const runWithFeedback = useRunWithFeedback();
  const turnOn = async () => {
    if (!(await update({ connected: true, lastError: null }))) return;
    toast.show(T.creating);
    setTimeout(() => void runWithFeedback(), TURN_ON_RUN_DELAY_MS);
  };
  return (
    <Group title="Google Calendar" description={T.intro}>
      {connectionRow?.(() => void turnOn())}
      {connection.connected && !google.connected && (
        <Row label={T.turnOnLabel} hint={T.turnOnHint}>
          <Button variant="primary" onClick={() => void turnOn()}>
            Turn on
          </Button>
        </Row>
      )}
      <Row label={T.sharedLabel} hint={T.sharedHint} />
    </Group>
  );
}

function SwitchedOn(props: CalendarSyncSectionProps) {
  const { connection, connect } = props;
  const [google, update] = useSettingsSection("google");
  const running = useGoogleSyncRunning();
  const runWithFeedback = useRunWithFeedback();
  const toast = useToast();
  const { courses } = useCourses();
  const liveCourses = courses.filter((c) => !c.archived);
  const needsPermission = Object.values(google.courseCalendars ?? {}).some((e) => e.colorError === NEEDS_PERMISSION);

  const change = async (patch: Partial<typeof google>) => {
    if (await update(patch)) silentRun();
  };
  const reconnect = async (after: () => Promise<void>) => {
    try {
      if (await connect()) await after();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };
  const [dueA, dueB] = dueReminderSlots(google.dueReminders ?? []);

  return (
    <>
      <Group title="Google Calendar">
        <Row
          label={
            <span className="calendar-sync-connected">
              <Check size={15} aria-hidden style={{ color: "var(--green)" }} /> Connected{connection.label ? ` · ${connection.label}` : ""}
            </span>
          }
          hint={syncStatusHint(running, google.lastSyncAt)}
        >
          <Button busy={running} onClick={() => void runWithFeedback()}>
            Sync now
          </Button>
        </Row>
        {google.lastError && (
          <Row
            label={<span style={{ color: "var(--red)" }}> {T.problemLabel}</span>}
            hint={<span style={{ userSelect: "text" }}>{google.lastError}</span>}
          >
            {offersReconnect(google.lastError) && (
              <Button
                variant="primary"
                onClick={() =>
                  void reconnect(async () => {
                    if (await update({ lastError: null })) await runWithFeedback();
                  })
                }
              >
                Reconnect
              </Button>
            )}
          </Row>
        )}
        <Row label={T.iphoneLabel} hint={T.iphoneHint} />
      </Group>

      <Group title="What goes into Google" description={T.whatGoes}>
        {SYNC_SWITCHES.map((s) => (
          <Row key={s.key} label={s.label} hint={s.hint}>
            {s.key === "dailyPlan" && google.dailyPlan && (
              <Input
                type="time"
                aria-label="Daily plan time"
                style={{ width: 110 }}
                value={google.dailyPlanTime}
                onChange={(e) => {
                  if (e.target.value !== "") void change({ dailyPlanTime: e.target.value });
                }}
              />
            )}
            <Switch label={s.label} checked={Boolean(google[s.key])} onChange={(on) => void change({ [s.key]: on })} />
          </Row>
        ))}
      </Group>

      {liveCourses.length > 0 && (
        <Group title="Course colours" description={T.colours}>
          {needsPermission && (
            <Row label={T.exactLabel} hint={T.exactHint}>
              <Button
                variant="primary"
                onClick={() =>
                  void reconnect(async () => {
                    toast.show(T.reconnected);
                    await runWithFeedback();
                  })
                }
              >
                Reconnect Google
              </Button>
            </Row>
          )}
          {liveCourses.map((course) => (
            <Row
              key={course.id}
              label={
                <span className="calendar-sync-course">
                  <span aria-hidden style={{ display: "inline-block", width: 12, height: 12, borderRadius: 4, background: course.color, marginRight: 8 }} />
                  {COURSE_CALENDAR_PREFIX + courseLabel(course)}
                </span>
              }
              hint={courseColourHint(google.courseCalendars?.[String(course.id)], course.color)}
            />
          ))}
        </Group>
      )}

      <Group title="Reminders on your phone">
        <Row label="Deadline reminders" hint="Up to two. All-day deadlines remind at 9 am instead of midnight.">
          {([0, 1] as const).map((slot) => {
            const value = slot === 0 ? dueA : dueB;
            return (
              <ReminderSelect
                key={slot}
                label={`Deadline reminder ${slot + 1}`}
                options={DUE_REMINDER_OPTIONS}
                value={value}
                onChange={(m) => void change({ dueReminders: withDueReminder(google.dueReminders ?? [], slot, m) })}
              />
            );
          })}
        </Row>
        <Row label="Class reminder">
          <ReminderSelect label="Class reminder" options={CLASS_REMINDER_OPTIONS} value={google.classReminder ?? null} onChange={(m) => void change({ classReminder: m })} />
        </Row>
      </Group>

      <DisconnectGroup {...props} />
    </>
  );
}

function ReminderSelect({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: readonly { minutes: number | null; label: string }[];
  value: number | null;
  onChange: (minutes: number | null) => void;
}) {
  return (
    <Select aria-label={label} style={{ width: 170 }} value={value === null ? "" : String(value)} onChange={(e) => onChange(e.target.value === "" ? null : Number(e.target.value))}>
      {options.map((o) => (
        <option key={o.label} value={o.minutes === null ? "" : o.minutes}>
          {o.label}
        </option>
      ))}
      {value !== null && !options.some((o) => o.minutes === value) && <option value={value}>{`${value} minutes before`}</option>}
    </Select>
  );
}

function DisconnectGroup({ disconnect, api }: CalendarSyncSectionProps) {
  const [google, update] = useSettingsSection("google");
  const toast = useToast();
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState<"remove" | "keep" | null>(null);

  const finish = async (remove: boolean) => {
    setBusy(remove ? "remove" : "keep");
    try {
      if (remove) {
        const client =
          api ?? configuredGoogleApi() ?? createGoogleApi({ getAccessToken: () => Promise.reject(new Error("Sign in to Quillbee to use this.")) });
        try {
          // Course calendars first: the main one is what the student recognises, so it goes last.
          for (const entry of Object.values(google.courseCalendars ?? {})) await deleteCalendar(client, entry.id);
          if (google.calendarId) await deleteCalendar(client, google.calendarId);
        } catch (e) {
          toast.show(`Couldn’t remove the calendar: ${errorMessage(e)} You can delete it in Google Calendar.`, { tone: "error" });
          return;
        }
      }
      try {
        await disconnect();
      } catch {
        // the mirror stops either way; the account's connection can be removed from Account & sync
      }
      if (remove) await forgetAllGoogleSyncRows();
      const saved = await update(remove ? { connected: false, lastError: null, calendarId: null, courseCalendars: {} } : { connected: false, lastError: null });
      if (saved) toast.show(remove ? T.removed : T.kept);
      setOpen(false);
    } finally {
      setBusy(null);
    }
  };

  return (
    <Group title="Disconnect">
      <Row label={T.stopLabel} hint={T.stopHint}>
        <Button onClick={() => setOpen(true)}>Disconnect…</Button>
      </Row>
      <Modal
        open={open}
        onClose={() => setOpen(false)}
        size="narrow"
        title={T.disconnectTitle}
        description={T.disconnectText}
        footer={
          <>
            <Button onClick={() => setOpen(false)}>Cancel</Button>
            <Button variant="danger" busy={busy === "remove"} disabled={busy !== null} onClick={() => void finish(true)}>
              Remove from Google
            </Button>
            <Button variant="primary" autoFocus busy={busy === "keep"} disabled={busy !== null} onClick={() => void finish(false)}>
              Keep it there
            </Button>
          </>
        }
      />
    </Group>
  );
}
