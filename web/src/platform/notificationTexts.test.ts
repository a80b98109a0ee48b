import { describe, expect, it } from "vitest";
import { BROWSER_REFUSED_NOTIFICATIONS, NO_NOTIFICATION_SERVICE, notificationsRefusedText } from "./notificationTexts";

describe("why notifications could not be turned on", () => {
  it.each([
    ["the desktop window, where only a missing service refuses", "quillbee:", NO_NOTIFICATION_SERVICE],
    ["a browser page, which refuses by its own permission", "http:", BROWSER_REFUSED_NOTIFICATIONS],
  ])("%s", (_where, protocol, text) => {
    expect(notificationsRefusedText(protocol)).toBe(text);
    expect(text).not.toContain("system’s notification settings");
  });
});
