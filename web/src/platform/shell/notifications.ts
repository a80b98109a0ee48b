// System notifications. The desktop window sends them to the desktop's notification service, which
// asks no per-program permission: they are permitted when a service is there to show them. In the
// headless shell the page uses the browser's own notifications and their permission.

import { shellTransport, type ShellTransport } from "./commands";
import { postShellMessage, type PostShellMessage } from "./messages";

export type Permission = "granted" | "denied" | "default";

export interface Notifications {
  permission(): Promise<Permission>;
  /** Asks for permission where the system asks; answers the state afterwards. */
  requestPermission(): Promise<Permission>;
  /** Shows a notification; does nothing without permission. */
  send(title: string, body?: string): Promise<void>;
}

export function createWindowNotifications(post: PostShellMessage): Notifications {
  return {
    permission: () => post<Permission>({ op: "notification-permission" }),
    requestPermission: () => post<Permission>({ op: "notification-request" }),
    send: async (title, body = "") => {
      await post({ op: "notify", title, body });
    },
  };
}

/** What the browser offers: the Notification constructor with its permission and request. */
export interface BrowserNotification {
  readonly permission: NotificationPermission;
  requestPermission(): Promise<NotificationPermission>;
  new (title: string, options?: NotificationOptions): unknown;
}

export function createBrowserNotifications(api: BrowserNotification | undefined): Notifications {
  return {
    permission: async () => api?.permission ?? "denied",
    requestPermission: async () => {
      if (!api) return "denied";
      if (api.permission !== "default") return api.permission;
      return api.requestPermission();
    },
    send: async (title, body = "") => {
      if (api?.permission === "granted") new api(title, { body });
    },
  };
}

export function createNotifications(
  transport: ShellTransport,
  post: PostShellMessage,
  api: BrowserNotification | undefined,
): Notifications {
  return transport === "window" ? createWindowNotifications(post) : createBrowserNotifications(api);
}

let notifications: Notifications | null = null;

function pageNotifications(): Notifications {
  notifications ??= createNotifications(
    shellTransport(location.protocol),
    postShellMessage,
    typeof Notification === "undefined" ? undefined : Notification,
  );
  return notifications;
}

export const permission: Notifications["permission"] = () => pageNotifications().permission();
export const requestPermission: Notifications["requestPermission"] = () => pageNotifications().requestPermission();
export const sendNotification: Notifications["send"] = (title, body) => pageNotifications().send(title, body);
