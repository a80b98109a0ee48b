import { describe, expect, it, vi } from "vitest";
import { bridgeDialogs, bridgeNotifications } from "./install";
import type { Dialogs } from "./dialogs";

function fakeDialogs(files: string[], folder: string | null, saved: string | null) {
  return {
    openFiles: vi.fn(async () => files),
    openFolder: vi.fn(async () => folder),
    saveFile: vi.fn(async () => saved),
  } satisfies Dialogs;
}

describe("bridgeDialogs", () => {
  it.each([
    [{ multiple: true }, ["/a", "/b"], ["/a", "/b"]],
    [{ multiple: true }, [], []],
    [{ multiple: false }, ["/a"], "/a"],
    [{}, [], null],
  ])("open %j with %j answers %j", async (options, files, answer) => {
    expect(await bridgeDialogs(fakeDialogs(files, null, null)).open({ title: "Add", ...options })).toEqual(answer);
  });

  it("opens a folder and saves through the shell's dialogs", async () => {
    const dialogs = fakeDialogs([], "/home/me", "/tmp/x.json");
    const bridge = bridgeDialogs(dialogs);
    expect(await bridge.open({ title: "Export to", directory: true })).toBe("/home/me");
    expect(dialogs.openFolder).toHaveBeenCalledWith({ title: "Export to" });
    const filters = [{ name: "JSON", extensions: ["json"] }];
    expect(await bridge.save({ title: "Save", defaultPath: "x.json", filters })).toBe("/tmp/x.json");
    expect(dialogs.saveFile).toHaveBeenCalledWith({ title: "Save", defaultPath: "x.json", filters });
  });
});

describe("bridgeNotifications", () => {
  it.each([
    ["granted", true],
    ["default", false],
    ["denied", false],
  ] as const)("permission %s is granted: %s", async (state, granted) => {
    const n = bridgeNotifications({ permission: async () => state, requestPermission: async () => state, send: vi.fn() });
    expect(await n.isPermissionGranted()).toBe(granted);
  });

  it("sends title and body", async () => {
    const send = vi.fn(async () => {});
    await bridgeNotifications({ permission: async () => "granted", requestPermission: async () => "granted", send }).send({
      title: "Due",
      body: "Essay",
    });
    expect(send).toHaveBeenCalledWith("Due", "Essay");
  });
});
