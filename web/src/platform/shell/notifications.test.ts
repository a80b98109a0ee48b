import { describe, expect, it, vi } from "vitest";
import { createBrowserNotifications, createWindowNotifications, type BrowserNotification } from "./notifications";

describe("window notifications", () => {
  it("asks the window", async () => {
    const post = vi.fn(async (message: { op: string }) => (message.op === "notify" ? null : "granted"));
    const n = createWindowNotifications(post as never);
    expect(await n.permission()).toBe("granted");
    expect(await n.requestPermission()).toBe("granted");
    await n.send("Essay due", "Tomorrow 09:00");
    await n.send("Only a title");
    expect(post.mock.calls.map((c) => c[0])).toEqual([
      { op: "notification-permission" },
      { op: "notification-request" },
      { op: "notify", title: "Essay due", body: "Tomorrow 09:00" },
      { op: "notify", title: "Only a title", body: "" },
    ]);
  });
});

describe("browser notifications", () => {
  function fakeApi(permission: NotificationPermission, answer: NotificationPermission = "granted") {
    const shown: unknown[] = [];
    const Fake = function (this: unknown, title: string, options?: NotificationOptions) {
      shown.push([title, options?.body]);
    } as unknown as BrowserNotification & { permission: NotificationPermission };
    Object.assign(Fake, { permission, requestPermission: vi.fn(async () => answer) });
    return { api: Fake, shown };
  }

  it("shows a notification only with permission", async () => {
    const granted = fakeApi("granted");
    await createBrowserNotifications(granted.api).send("Hi", "there");
    expect(granted.shown).toEqual([["Hi", "there"]]);
    const undecided = fakeApi("default");
    await createBrowserNotifications(undecided.api).send("Hi");
    expect(undecided.shown).toEqual([]);
  });

  it.each([
    ["default", "granted", "granted", true],
    ["default", "denied", "denied", true],
    ["denied", "granted", "denied", false],
    ["granted", "denied", "granted", false],
  ] as const)("permission %s, answer %s: %s (asked %s)", async (state, answer, result, asked) => {
    const { api } = fakeApi(state, answer);
    expect(await createBrowserNotifications(api).requestPermission()).toBe(result);
    expect(api.requestPermission).toHaveBeenCalledTimes(asked ? 1 : 0);
  });

  it("is denied where the browser has none", async () => {
    const n = createBrowserNotifications(undefined);
    expect(await n.permission()).toBe("denied");
    expect(await n.requestPermission()).toBe("denied");
    await n.send("x");
  });
});
