// Notifications: deadline reminders as desktop notifications and the reminder new assignments get.
import { useEdition } from "../../context";
import { notifications, notificationsRefusedText } from "../../platform";
import { Select, Switch, useToast } from "../../ui";
import { Group, Row, useSettingsSection } from "./parts";

export const REMINDER_DEFAULT_OPTIONS: readonly { minutes: number | null; label: string }[] = [
  { minutes: null, label: "None" },
  { minutes: 60, label: "1 hour before" },
  { minutes: 180, label: "3 hours before" },
  { minutes: 1440, label: "1 day before" },
  { minutes: 2880, label: "2 days before" },
];

export function NotificationsSection() {
  const { isDesktop } = useEdition();
  const toast = useToast();
  const [section, update] = useSettingsSection("notifications");

  const toggle = async (on: boolean) => {
    if (on) {
      let allowed: boolean;
      try {
        allowed = await notifications.request();
      } catch {
        allowed = false;
      }
      if (!allowed) {
        toast.show(notificationsRefusedText(), { tone: "error" });
        return;
      }
    }
    await update({ enabled: on });
  };

  const value = section.defaultReminderMinutes;
  return (
    <Group
      title="Reminders"
      description="Deadline reminders use your desktop’s notifications. They’re delivered while Quillbee is running."
    >
      <Row label="Deadline reminders" hint={isDesktop ? undefined : "Available in the installed app."}>
        <Switch label="Deadline reminders" checked={isDesktop && section.enabled} disabled={!isDesktop} onChange={(on) => void toggle(on)} />
      </Row>
      <Row label="Default reminder for new assignments">
        <Select
          aria-label="Default reminder for new assignments"
          style={{ width: 170 }}
          value={value === null ? "" : String(value)}
          onChange={(e) => void update({ defaultReminderMinutes: e.target.value === "" ? null : Number(e.target.value) })}
        >
          {REMINDER_DEFAULT_OPTIONS.map((o) => (
            <option key={o.label} value={o.minutes === null ? "" : o.minutes}>
              {o.label}
            </option>
          ))}
          {value !== null && !REMINDER_DEFAULT_OPTIONS.some((o) => o.minutes === value) && (
            <option value={value}>{`${value} minutes before`}</option>
          )}
        </Select>
      </Row>
    </Group>
  );
}
