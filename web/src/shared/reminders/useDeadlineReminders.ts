// The deadline reminder loop of the desktop edition: while notifications are on, once at once and then
// every minute, each assignment whose reminder moment has come is marked and, unless it is long past
// due, shown as a system notification.
import { useEffect } from "react";
import { useEdition, useSettings } from "../../context";
import { listReminderCandidates, markReminded, utcNow } from "../../data/entities";
import { dueMoment, reminderBody, reminderDecision } from "../../engines/insights/reminders";
import { notifications } from "../../platform";

export const REMINDER_INTERVAL_MS = 60_000;

export interface ReminderSender {
  send: (title: string, body: string) => Promise<void>;
}

/**
 * One run. The mark is written before the notification goes out: a notice whose mark failed would go
 * out again every minute, while a failed notice after its mark is only missed once, like any
 * notification the system drops.
 */
export async function runReminders(sender: ReminderSender, stopped: () => boolean, now: number = Date.now()): Promise<void> {
  const stamp = utcNow(new Date(now));
  const candidates = await listReminderCandidates(stamp);
  for (const c of candidates) {
    if (stopped()) return;
    const decision = reminderDecision(c, now);
    if (!decision.mark) continue;
    await markReminded(c.id, stamp);
    if (decision.notify) await sender.send(c.title, reminderBody(dueMoment(c)));
  }
}

export function useDeadlineReminders(sender: ReminderSender = notifications): void {
  const { isDesktop } = useEdition();
  const enabled = useSettings().settings.notifications.enabled;
  useEffect(() => {
    if (!isDesktop || !enabled) return;
    let stopped = false;
    let running = false;
    const tick = () => {
      // A run still under way (a slow database) is left to finish rather than doubled.
      if (running) return;
      running = true;
      runReminders(sender, () => stopped)
        .catch(() => {
          // the next run tries again
        })
        .finally(() => (running = false));
    };
    tick();
    const timer = setInterval(tick, REMINDER_INTERVAL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [isDesktop, enabled, sender]);
}
