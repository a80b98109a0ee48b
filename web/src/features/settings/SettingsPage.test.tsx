import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNavigation } from "../../context";
import { closeApp, openDatabase, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { activeScale } from "../../engines/grading/scales";
import { byText, click, waitFor } from "../../test/render";
import { loadSettings } from "../../settings/settings";
import { setWebVault } from "../../data/web";
import type { CloudSession, SyncStatus, VersionEntry } from "../../cloud";
import { CloudContext, DesktopAuthContext, type DesktopAuth } from "../../context";
import { configureShellFacilities, configureWebEdition, resetShellFacilities, resetWebEdition } from "../../platform";
import { AccountSection } from "./AccountSection";
import { NO_ACCOUNT_HINT } from "./connectionView";
import { DataSection } from "./DataSection";
import { SettingsPage } from "./SettingsPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

/** The page as the route opens it. */
function Routed() {
  const { route } = useNavigation();
  return <SettingsPage section={route.name === "settings" ? route.section : undefined} />;
}

const button = (label: string, root: ParentNode = document.body) => byText(root, label, "button");
const stored = (key: string) => {
  const [row] = db.raw.exec({ sql: "SELECT value FROM settings WHERE key = ?", bind: [key], rowMode: "object", returnValue: "resultRows" }) as {
    value: string;
  }[];
  return row ? JSON.parse(row.value) : null;
};
const nav = () => document.querySelector('nav[aria-label="Settings sections"]')!;

describe("the page", () => {
  it("offers the sections this build has and opens the one the route names", async () => {
    const t = await renderApp(db, <Routed />);
    expect([...nav().querySelectorAll("button")].map((b) => b.textContent)).toEqual([
      "Account & sync",
      "General",
      "Appearance",
      "Music",
      "Calendar sync",
      "Notifications",
      "Data & backups",
      "AI study tools",
      "Recently deleted",
      "About",
    ]);
    expect(nav().querySelector('[aria-current="page"]')!.textContent).toBe("General");
    await click(button("Recently deleted", nav()));
    await settle();
    expect(t.app().route).toEqual({ name: "settings", section: "trash" });
    expect(nav().querySelector('[aria-current="page"]')!.textContent).toBe("Recently deleted");
    expect(document.body.textContent).toContain("Nothing here");
    // A section this build lacks opens General rather than an empty page.
    await act(async () => t.app().navigate({ name: "settings", section: "jukebox" }));
    await settle();
    expect(nav().querySelector('[aria-current="page"]')!.textContent).toBe("General");
  });

  it("shows Calendar sync with the Google connection row, which asks for the account first", async () => {
    const auth: DesktopAuth = { available: true, pending: null, signIn: async () => {} };
    const t = await renderApp(
      db,
      <DesktopAuthContext.Provider value={auth}>
        <Routed />
      </DesktopAuthContext.Provider>,
      { isDesktop: true },
    );
    await act(async () => t.app().navigate({ name: "settings", section: "calendar" }));
    await settle();
    expect(nav().querySelector('[aria-current="page"]')!.textContent).toBe("Calendar sync");
    const text = document.body.textContent ?? "";
    expect(text).toContain("Quillbee adds its own “Quillbee” calendar to your Google account");
    expect(text).toContain("Sign in to Quillbee to connect accounts.");
    expect(button("Sign in")).not.toBeNull();
  });

  it("offers no “Sign in” for Google Calendar and Spotify where the build has no account, and says why", async () => {
    const t = await renderApp(db, <Routed />);
    await act(async () => t.app().navigate({ name: "settings", section: "account" }));
    await settle();
    const text = document.body.textContent ?? "";
    expect(text.split(NO_ACCOUNT_HINT)).toHaveLength(3);
    expect(button("Sign in")).toBeNull();
  });
});

describe("appearance", () => {
  it("keeps two quick changes and applies them to the document", async () => {
    const t = await renderApp(db, <Routed />);
    await act(async () => t.app().navigate({ name: "settings", section: "appearance" }));
    await settle();
    // Both clicks land before the first write comes back: the second must not undo the first.
    await act(async () => {
      (button("Dark") as HTMLElement).click();
      (document.querySelector('[role="radio"][aria-label="Plum"]') as HTMLElement).click();
    });
    await settle();
    expect(stored("appearance")).toEqual({ theme: "dark", accent: "#8E4F86", motion: "system", textSize: "default" });
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(document.documentElement.style.getPropertyValue("--accent")).toBe("#8E4F86");
    expect(document.querySelector('[role="radio"][aria-label="Plum"]')!.getAttribute("aria-checked")).toBe("true");
  });
});

describe("the grading scale", () => {
  const letterInputs = () => [...document.querySelectorAll<HTMLInputElement>('input[aria-label="Letter"]')];

  it("saves only a working custom scale; the last one stays in force after a reload", async () => {
    const t = await renderApp(db, <Routed />);
    await typeInto(document.querySelector('select[aria-label="Grading scale"]'), "custom");
    await settle();
    const first = stored("grades");
    expect(first.preset).toBe("custom");
    expect(first.custom).toHaveLength(10);
    expect(letterInputs()[0]!.value).toBe("A+");

    await typeInto(document.querySelector('input[aria-label="Lowest percentage for A+"]'), "95");
    await settle();
    expect(stored("grades").custom[0]).toEqual({ min: 95, letter: "A+", points: 9 });

    // The bottom row no longer starts at 0: shown, not saved.
    await typeInto(document.querySelector('input[aria-label="Lowest percentage for F"]'), "10");
    await settle();
    expect(document.querySelector(".scale-error")!.textContent).toBe(
      "The lowest grade must start at 0%. Your last working scale is used until this is fixed.",
    );
    expect((button("Sort") as HTMLButtonElement).disabled).toBe(true);
    expect(stored("grades").custom.at(-1)).toEqual({ min: 0, letter: "F", points: 0 });

    await t.view.unmount();
    await renderApp(db, <Routed />);
    expect(document.querySelector(".scale-error")).toBeNull();
    expect((document.querySelector('input[aria-label="Lowest percentage for F"]') as HTMLInputElement).value).toBe("0");
    const scale = activeScale((await loadSettings()).grades as never);
    expect(scale[0]).toEqual({ min: 95, letter: "A+", points: 9 });
    expect(scale.at(-1)!.min).toBe(0);
  });

  it("shows a preset read-only and keeps the custom rows when going back to one", async () => {
    await db.execute("INSERT INTO settings (key, value) VALUES ('grades', ?1)", [
      JSON.stringify({ preset: "custom", custom: [{ min: 50, letter: "P", points: 1 }, { min: 0, letter: "F", points: 0 }] }),
    ]);
    await renderApp(db, <Routed />);
    expect(letterInputs().map((i) => i.value)).toEqual(["P", "F"]);
    expect(document.body.textContent).toContain("GPA is shown out of 1.");
    expect((document.querySelector('button[aria-label="Remove P"]') as HTMLButtonElement).disabled).toBe(true);
    await typeInto(document.querySelector('select[aria-label="Grading scale"]'), "four");
    await settle();
    expect(stored("grades")).toEqual({ preset: "four", custom: [{ min: 50, letter: "P", points: 1 }, { min: 0, letter: "F", points: 0 }] });
    expect(letterInputs()).toHaveLength(0);
    expect(document.querySelector(".scale-table tbody tr")!.textContent).toBe("A+90%4");
  });
});

describe("notifications in the web edition", () => {
  it("says the reminders need the installed app", async () => {
    const t = await renderApp(db, <Routed />);
    await act(async () => t.app().navigate({ name: "settings", section: "notifications" }));
    await settle();
    expect(document.body.textContent).toContain("Available in the installed app.");
    expect((document.querySelector('[role="switch"][aria-label="Deadline reminders"]') as HTMLButtonElement).disabled).toBe(true);
    await typeInto(document.querySelector('select[aria-label="Default reminder for new assignments"]'), "");
    await settle();
    expect(stored("notifications")).toEqual({ enabled: false, defaultReminderMinutes: null });
  });
});

describe("recently deleted", () => {
  it("restores one item and deletes the rest for good, promising no safety backup on the web", async () => {
    db.raw.exec(`
      INSERT INTO courses (id, code, name, deleted_at) VALUES (1, 'BIO 101', 'Cell Biology', '2026-10-14T08:00:00Z');
      INSERT INTO notes (id, title, deleted_at) VALUES (1, 'Week 3', '2026-10-14T08:30:00Z');
      INSERT INTO assignments (id, title, deleted_at) VALUES (1, 'Lab report', '2026-10-14T08:50:00Z');
    `);
    const t = await renderApp(db, <Routed />);
    await act(async () => t.app().navigate({ name: "settings", section: "trash" }));
    await settle();
    const rowTexts = () => [...document.querySelectorAll(".trash-row .settings-row-text")].map((r) => r.textContent);
    expect(rowTexts()).toEqual([
      "Lab reportAssignment · Deleted 10 min ago",
      "Week 3Note · Deleted 30 min ago",
      "BIO 101 — Cell BiologyCourse · Deleted 1 h ago",
    ]);

    await click(button("Restore", document.querySelector(".trash-row")!));
    await settle();
    expect(toastTexts()).toContain("Restored “Lab report”");
    expect(t.rows("SELECT deleted_at FROM assignments")).toEqual([{ deleted_at: null }]);
    expect(rowTexts()).toHaveLength(2);

    await click(button("Delete all permanently…"));
    await settle();
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.querySelector("h2")!.textContent).toBe("Permanently delete 2 items?");
    expect(dialog.textContent).toContain("Deleting a course also deletes its assignments, events, notes and grading.");
    expect(dialog.textContent).not.toContain("safety backup");
    await click(button("Delete permanently", dialog));
    await waitFor(() => toastTexts().includes("Deleted 2 items"));
    expect(t.rows("SELECT COUNT(*) AS n FROM courses")).toEqual([{ n: 0 }]);
    expect(t.rows("SELECT COUNT(*) AS n FROM notes")).toEqual([{ n: 0 }]);
    await settle();
    expect(document.body.textContent).toContain("Nothing here");
  });
});

describe("data in the web edition", () => {
  afterEach(() => setWebVault(null));

  it("offers the whole file and a JSON export of the browser's database", async () => {
    setWebVault(db);
    const saved: string[] = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      saved.push(this.download);
    };
    try {
      const t = await renderApp(db, <Routed />);
      await act(async () => t.app().navigate({ name: "settings", section: "data" }));
      await settle();
      expect(document.body.textContent).toContain("Take your data with you any time.");
      await act(async () => button("Download")!.click());
      await settle();
      await act(async () => button("Export")!.click());
      await settle();
    } finally {
      HTMLAnchorElement.prototype.click = click;
    }
    expect(saved).toHaveLength(2);
    expect(saved[0]).toMatch(/^Quillbee backup \d{4}-\d{2}-\d{2}-\d{2}-\d{2}\.sqlite3$/);
    expect(saved[1]).toMatch(/^Quillbee export \d{4}-\d{2}-\d{2}-\d{2}-\d{2}\.json$/);
  });

  describe("bringing in a file saved by the desktop app", () => {
    afterEach(() => resetWebEdition());

    /** The section signed in, with a picker that chooses a file of these bytes. */
    async function bringIn(bytes: Uint8Array) {
      setWebVault(db);
      const brought: Uint8Array[] = [];
      const reloads: number[] = [];
      const session = {
        user: { id: "u1", email: "me@student.test" },
        engine: { replaceWithFile: async (b: Uint8Array) => void brought.push(b) },
      } as unknown as CloudSession;
      configureWebEdition({
        files: {
          pickWebFiles: async () => ["web-pick:1"],
          takePicked: () => new File([bytes as BlobPart], "Quillbee copy.sqlite3"),
        },
      });
      await renderApp(
        db,
        <CloudContext.Provider value={session}>
          <DataSection reload={() => reloads.push(1)} />
        </CloudContext.Provider>,
      );
      await act(async () => button("Choose file")!.click());
      await settle();
      return { brought, reloads };
    }

    it("refuses a file that is no Quillbee database with the check's reason", async () => {
      const { brought } = await bringIn(new TextEncoder().encode("not a database"));
      expect(toastTexts()).toContain("That isn’t a Quillbee backup.");
      expect(brought).toEqual([]);
    });

    it("replaces the account's data with a checked file once confirmed, then starts again", async () => {
      const file = await db.exportBytes();
      const { brought, reloads } = await bringIn(file);
      const dialog = document.querySelector('[role="dialog"]')!;
      expect(dialog.textContent).toContain("Replace your data with this backup?");
      await act(async () => button("Replace", dialog)!.click());
      await settle();
      expect(brought).toHaveLength(1);
      expect(brought[0]!.byteLength).toBe(file.byteLength);
      expect(reloads).toEqual([1]);
    });
  });
});

describe("a restore in the desktop edition while signed in", () => {
  afterEach(() => {
    resetShellFacilities();
    delete window.__QUILLBEE_SHELL__;
  });

  it("marks the restored data changed before the page starts again, so it goes up as the newest version", async () => {
    const info = { path: "/b/1.sqlite3", schemaVersion: 5, sizeBytes: 10, courses: 1, assignments: 0, studySessions: 0, notes: 0, createdAt: null };
    const calls: string[] = [];
    window.__QUILLBEE_SHELL__ = {};
    configureShellFacilities({
      invoke: async () =>
        (async (cmd: string) => {
          calls.push(cmd);
          if (cmd === "backup_overview") {
            const backup = { fileName: "1.sqlite3", path: "/b/1.sqlite3", reason: "manual", createdAt: "2026-10-13T09:00:00Z", sizeBytes: 10, automatic: false };
            return { state: {}, intervalHours: 6, keep: 10, backups: [backup], folder: "/b" };
          }
          if (cmd === "backup_verify" || cmd === "backup_restore") return info;
          return null;
        }) as never,
    });
    const order: string[] = [];
    const session = {
      user: { id: "u1", email: "me@student.test" },
      engine: { markChanged: vi.fn(async () => void order.push("marked")) },
    } as unknown as CloudSession;
    await renderApp(
      db,
      <CloudContext.Provider value={session}>
        <DataSection reload={() => order.push("reload")} />
      </CloudContext.Provider>,
      { isDesktop: true },
    );
    await act(async () => button("Restore…")!.click());
    await settle();
    await act(async () => button("Restore", document.querySelector('[role="dialog"]')!)!.click());
    await settle();
    await act(async () => button("Restore", document.querySelector('[role="dialog"]')!)!.click());
    await settle();
    await act(async () => void vi.advanceTimersByTime(1000));
    expect(calls).toContain("backup_restore");
    expect(order).toEqual(["marked", "reload"]);
  });
});

describe("Account & sync", () => {
  it("lists the version the first sync stored as soon as that sync completes", async () => {
    const stored: VersionEntry[] = [];
    let report: (status: SyncStatus) => void = () => {};
    const session = {
      user: { id: "u1", email: "me@student.test" },
      engine: {
        versions: vi.fn(async () => [...stored]),
        subscribe: (listener: (status: SyncStatus) => void) => {
          report = listener;
          listener({ state: "syncing", lastSyncedAt: null });
          return () => {};
        },
      },
    } as unknown as CloudSession;
    await renderApp(
      db,
      <CloudContext.Provider value={session}>
        <AccountSection />
      </CloudContext.Provider>,
      { isDesktop: true },
    );
    await settle();
    expect(document.body.textContent).toContain("No cloud backups yet");
    stored.push({ path: "u1/db/00000001-a.sqlite", version: 1, createdAt: new Date().toISOString() });
    await act(async () => report({ state: "idle", lastSyncedAt: new Date().toISOString() }));
    await settle();
    expect(document.body.textContent).toContain("Synced just now");
    expect(document.body.textContent).toContain("Current version");
    expect(document.body.textContent).not.toContain("No cloud backups yet");
  });
});
