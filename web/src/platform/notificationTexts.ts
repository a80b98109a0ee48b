// Why notifications could not be turned on. The desktop window hands them to the desktop's
// notification service, which asks no per-program permission: a refusal there means no service runs,
// and there are no settings to send the student to. A browser (the headless shell's page) refuses by
// its own permission instead.

import { WINDOW_PROTOCOL } from "./shell/commands";

export const NO_NOTIFICATION_SERVICE =
  "No notification service is running on this desktop, so Quillbee can’t show reminders. They work once your desktop runs one.";
export const BROWSER_REFUSED_NOTIFICATIONS = "Your browser didn’t allow notifications. You can allow them in its site settings.";

export function notificationsRefusedText(protocol: string = typeof location === "undefined" ? "" : location.protocol): string {
  return protocol === WINDOW_PROTOCOL ? NO_NOTIFICATION_SERVICE : BROWSER_REFUSED_NOTIFICATIONS;
}
