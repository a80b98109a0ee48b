import { afterEach, describe, expect, it, vi } from "vitest";
import { createNative, createShellFacilities, WEB_APP_INFO } from "./bridge";
import { configureShellFacilities, configureFileUrl, resetShellFacilities, type ShellDialogs } from "./shellFacilities";
import { ONLY_WEB_LINKS } from "../lib/webLinks";
import { DESKTOP_ONLY } from "./texts";
import { configureWebEdition, resetWebEdition } from "./webEdition";

afterEach(() => {
  resetShellFacilities();
  resetWebEdition();
});

function desktopWith(reply: (cmd: string, args: unknown) => unknown = () => null) {
  const invoke = vi.fn(async (cmd: string, args?: unknown) => reply(cmd, args));
  configureShellFacilities({ invoke: async () => invoke as never });
  return { invoke, native: createNative({ desktop: () => true }) };
}

describe("native commands on the desktop", () => {
  it.each([
    ["backupCreate", [], "backup_create", { reason: "manual" }],
    ["backupCreate", ["pre-delete"], "backup_create", { reason: "pre-delete" }],
    ["spotifyControl", ["playpause"], "spotify_control", { action: "playpause", value: null }],
    ["spotifyControl", ["volume", 40], "spotify_control", { action: "volume", value: 40 }],
    ["openPath", ["/d/x.pdf"], "open_path", { path: "/d/x.pdf", reveal: false }],
    ["openPath", ["/d/x.pdf", true], "open_path", { path: "/d/x.pdf", reveal: true }],
    ["backupSaveCopy", ["a.sqlite3", "/tmp"], "backup_save_copy", { fileName: "a.sqlite3", dest: "/tmp" }],
    ["exportCsv", ["/out"], "export_csv", { destDir: "/out" }],
    ["appInfo", [], "app_info", undefined],
    ["googleTimezone", [], "google_timezone", undefined],
  ] as const)("%s(%j) sends %s %j", async (method, args, cmd, sent) => {
    const { invoke, native } = desktopWith();
    await (native[method] as (...a: unknown[]) => Promise<unknown>)(...args);
    expect(invoke.mock.calls).toEqual([[cmd, sent]]);
  });

  it("passes a command's failure text on unchanged", async () => {
    const { native } = desktopWith(() => {
      throw "The backup file is not a Quillbee database.";
    });
    await expect(native.backupRestore("/x")).rejects.toBe("The backup file is not a Quillbee database.");
  });

  it("reads a PDF's bytes before handing the request to the backend", async () => {
    const { invoke, native } = desktopWith(() => new Uint8Array([37, 80]));
    const aiGenerate = vi.fn(async (_r: unknown, _b: Uint8Array | null) => ({ text: "ok", model: "m", inputTokens: 1, outputTokens: 2 }));
    configureWebEdition({ backend: { aiGenerate } });
    await native.aiGenerate({ model: "m", prompt: "p" }, "/m/a.pdf");
    expect(invoke.mock.calls).toEqual([["material_read_pdf", { path: "/m/a.pdf" }]]);
    expect(aiGenerate.mock.calls[0]?.[1]).toEqual(new Uint8Array([37, 80]));
  });
});

describe("native commands in the web edition", () => {
  const web = () => createNative({ desktop: () => false, openWindow: vi.fn(), timeZone: () => "Europe/Oslo" });

  it("answers app information with the preview record and never calls the shell", async () => {
    const invoke = vi.fn();
    configureShellFacilities({ invoke: async () => invoke as never });
    expect(await web().appInfo()).toEqual(WEB_APP_INFO);
    expect(await web().googleTimezone()).toBe("Europe/Oslo");
    expect(await web().spotifyAccount()).toEqual({
      connected: false,
      clientId: null,
      redirectUri: "http://127.0.0.1:43821/callback",
    });
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each(["backupOverview", "backupCreate", "backupRestore", "exportJson", "spotifyStatus", "googleApply"] as const)(
    "%s refuses with the desktop-only text",
    async (method) => {
      await expect((web()[method] as () => Promise<unknown>)()).rejects.toBe(DESKTOP_ONLY);
    },
  );

  it("opens links in a new tab and uses the web file store", async () => {
    const openWindow = vi.fn();
    const native = createNative({ desktop: () => false, openWindow });
    await native.openUrl("https://example.org");
    expect(openWindow).toHaveBeenCalledWith("https://example.org");
    const webReadText = vi.fn(async () => "text");
    configureWebEdition({ files: { webReadText } });
    expect(await native.materialReadText("file-1")).toBe("text");
  });

  it("opens only web links, as the desktop does", async () => {
    const openWindow = vi.fn();
    const native = createNative({ desktop: () => false, openWindow });
    for (const stored of ["javascript:alert(document.cookie)", "data:text/html,<b>x</b>", "file:///etc/passwd"])
      await expect(native.openUrl(stored)).rejects.toBe(ONLY_WEB_LINKS);
    expect(openWindow).not.toHaveBeenCalled();
    await native.openUrl(" HTTPS://example.org/a ");
    expect(openWindow).toHaveBeenCalledWith("HTTPS://example.org/a");
  });

  it("reports the assistant unavailable when the backend cannot be asked", async () => {
    expect(await web().aiAvailable()).toBe(false);
    configureWebEdition({ backend: { status: async () => ({ ai: { available: true } }) } });
    expect(await web().aiAvailable()).toBe(true);
  });
});

describe("shell facilities", () => {
  function dialogs(answer: string | string[] | null): ShellDialogs & { open: ReturnType<typeof vi.fn>; save: ReturnType<typeof vi.fn> } {
    return { open: vi.fn(async () => answer), save: vi.fn(async () => (Array.isArray(answer) ? answer[0]! : answer)) };
  }
  const desktop = () => createShellFacilities({ desktop: () => true });

  it.each([
    [null, []],
    ["/a.sqlite3", ["/a.sqlite3"]],
    [["/a", "/b"], ["/a", "/b"]],
  ] as const)("pickFile turns the dialog's %j into the list %j", async (answer, list) => {
    configureShellFacilities({ dialogs: async () => dialogs(answer as never) });
    expect(await desktop().pickFile({ title: "Pick" })).toEqual(list);
  });

  it("passes the title, the filter and the folder choice to the dialogs", async () => {
    const d = dialogs("/x");
    configureShellFacilities({ dialogs: async () => d });
    await desktop().pickFile({ title: "Choose a Quillbee backup", extensions: ["sqlite3", "db"], name: "Quillbee backup" });
    await desktop().pickFile({ title: "Any", multiple: true, extensions: ["pdf"] });
    expect(await desktop().pickFolder("Export to")).toBe("/x");
    expect(await desktop().pickSavePath("Save", "/home/a/export.json", ["json"])).toBe("/x");
    expect(d.open.mock.calls).toEqual([
      [{ title: "Choose a Quillbee backup", directory: false, multiple: false, filters: [{ name: "Quillbee backup", extensions: ["sqlite3", "db"] }] }],
      [{ title: "Any", directory: false, multiple: true, filters: [{ name: "Files", extensions: ["pdf"] }] }],
      [{ title: "Export to", directory: true, multiple: false }],
    ]);
    expect(d.save.mock.calls).toEqual([
      [{ title: "Save", defaultPath: "/home/a/export.json", filters: [{ name: "JSON", extensions: ["json"] }] }],
    ]);
  });

  it("pickFolder is null when cancelled and refuses in the browser", async () => {
    expect(await desktop().pickFolder("x")).toBeNull();
    await expect(createShellFacilities({ desktop: () => false }).pickFolder("x")).rejects.toBe(DESKTOP_ONLY);
    await expect(createShellFacilities({ desktop: () => false }).pickSavePath("x", "", ["json"])).rejects.toBe(DESKTOP_ONLY);
  });

  it("sends a notification only with permission and never asks on its own", async () => {
    let granted = false;
    const n = {
      isPermissionGranted: vi.fn(async () => granted),
      requestPermission: vi.fn(async () => "granted"),
      send: vi.fn(),
    };
    configureShellFacilities({ notifications: async () => n });
    const shell = desktop();
    expect(await shell.notifications.permission()).toBe("default");
    await shell.notifications.send("Due soon", "Essay");
    expect(n.send).not.toHaveBeenCalled();
    expect(n.requestPermission).not.toHaveBeenCalled();
    expect(await shell.notifications.request()).toBe(true);
    granted = true;
    expect(await shell.notifications.permission()).toBe("granted");
    await shell.notifications.send("Due soon", "Essay");
    expect(n.send).toHaveBeenCalledWith({ title: "Due soon", body: "Essay" });
  });

  it("keeps the browser out of notifications, events and window themes", async () => {
    const shell = createShellFacilities({ desktop: () => false });
    expect(await shell.notifications.permission()).toBe("denied");
    expect(await shell.notifications.request()).toBe(false);
    const handler = vi.fn();
    const listen = vi.fn();
    configureShellFacilities({ listen: async () => listen as never });
    const stop = await shell.onBackupStatus(handler);
    stop();
    expect(listen).not.toHaveBeenCalled();
    expect(handler).not.toHaveBeenCalled();
  });

  it("listens to backup-status on the desktop", async () => {
    const stop = vi.fn();
    const listen = vi.fn(async (_name: string, h: (p: unknown) => void) => {
      h({ lastSuccessAt: "2026-01-01T00:00:00Z" });
      return stop;
    });
    configureShellFacilities({ listen: async () => listen as never });
    const handler = vi.fn();
    (await desktop().onBackupStatus(handler))();
    expect(listen.mock.calls[0]?.[0]).toBe("backup-status");
    expect(handler).toHaveBeenCalledWith({ lastSuccessAt: "2026-01-01T00:00:00Z" });
    expect(stop).toHaveBeenCalled();
  });

  it("swallows a window theme failure and converts file paths with the shell's scheme", async () => {
    configureShellFacilities({
      currentWindow: async () => ({
        setTheme: async () => {
          throw new Error("no window");
        },
      }),
    });
    await expect(desktop().setWindowTheme("dark")).resolves.toBeUndefined();
    configureFileUrl((p) => `quillbee-file://localhost${encodeURI(p)}`);
    expect(await desktop().assetUrl("/m/a b.png")).toBe("quillbee-file://localhost/m/a%20b.png");
  });
});
