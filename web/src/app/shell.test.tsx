import { greeting } from "../engines/home/greeting";
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDatabaseForTests, setDatabase } from "../data/db";
import { createMemoryDatabase, type MemoryDatabase } from "../data/memoryDatabase";
import { configureShellFacilities, resetShellFacilities } from "../platform";
import { byText, cleanup, click, key, render, waitFor } from "../test/render";
import { settle } from "../test/testApp";
import { CloudContext, useApp, type AppContextValue } from "../context";
import type { CloudSession, SyncStatus } from "../cloud";
import { dateFormats, todayString } from "../lib/dates";
import { setWebVault } from "../data/web/webExport";
import type { WebDatabase } from "../data/web/webDatabase";
import { App, AppProviders } from "./App";
import { NAV_ITEMS } from "./nav";
import { Recovery } from "./Recovery";
import { Shell } from "./Shell";
import { bannerRoomHeld } from "./web/bannerRoom";

let db: MemoryDatabase;


beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
});

afterEach(async () => {
  await cleanup();
  db.close();
  resetDatabaseForTests();
  resetShellFacilities();
  delete window.__QUILLBEE_SHELL__;
  document.documentElement.removeAttribute("data-theme");
});

const completeOnboarding = () =>
  db.execute("INSERT INTO settings (key, value) VALUES ('onboarding', '{\"completedAt\":\"2026-01-01T00:00:00Z\"}')");

describe("App", () => {
  it("shows only the first start while onboarding is not done, then the shell", async () => {
    const r = await render(<App isDesktop />);
    await waitFor(() => byText(r.container, "Continue", "button") !== null, { what: "the first start" });
    expect(r.container.querySelector('nav[aria-label="Main"]')).toBeNull();
    expect(r.container.querySelector("main")).toBeNull();
    // The install banner would float over onboarding's Continue: it waits for the shell.
    expect(bannerRoomHeld()).toBe(true);
    // Shortcuts wait for the shell: none of these may act behind the first start.
    await key(window, { key: "n", ctrlKey: true });
    await key(window, { key: "2", ctrlKey: true });
    for (let i = 0; i < 3; i++) await click(byText(r.container, "Continue", "button"));
    await click(byText(r.container, "Start with an empty app", "button"));
    await settle();
    expect(r.container.querySelectorAll('nav[aria-label="Main"]')).toHaveLength(2);
    expect(bannerRoomHeld()).toBe(false);
    expect(document.querySelector('[aria-label="Quick add"]')).toBeNull();
    expect(r.container.querySelector('.nav-item[aria-current="page"]')?.textContent).toContain("Home");
    const stored = await db.select("SELECT value FROM settings WHERE key = 'onboarding'");
    expect(JSON.parse(String(stored[0]!.value)).completedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  });

  it("renders every page from the sidebar, with shortcut labels in Ctrl", async () => {
    await completeOnboarding();
    const r = await render(<App isDesktop />);
    await settle();
    const sidebar = r.container.querySelector(".sidebar")!;
    for (const item of NAV_ITEMS) {
      const button = byText(sidebar, new RegExp(`^${item.label}`), "button.nav-item")!;
      expect(button.title).toBe(item.key ? `${item.label} (Ctrl+${item.key})` : item.label);
      await click(button);
      // The Calendar is titled by the month it shows, Home by the greeting of the hour.
      const title = item.route === "calendar" ? dateFormats.month(todayString()) : item.route === "home" ? greeting(new Date().getHours()) : item.label;
      await waitFor(() => r.container.querySelector(".page-header h1")?.textContent === title);
      expect(button.getAttribute("aria-current")).toBe("page");
    }
    await click(byText(sidebar, /^Settings/, "button.nav-item"));
    await waitFor(() => r.container.querySelector(".page-header h1")?.textContent === "Settings");
  });

  it("applies the appearance section to the document", async () => {
    await completeOnboarding();
    await db.execute("INSERT INTO settings (key, value) VALUES ('appearance', '{\"theme\":\"dark\",\"accent\":\"#AA3366\"}')");
    await render(<App isDesktop />);
    await settle();
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(document.documentElement.style.getPropertyValue("--accent")).toBe("#AA3366");
  });
});

describe("Shell", () => {
  let app: AppContextValue | null = null;
  function Probe() {
    app = useApp();
    return null;
  }

  async function mount() {
    await completeOnboarding();
    const r = await render(
      <AppProviders isDesktop>
        <Probe />
        <Shell />
      </AppProviders>,
    );
    await settle();
    return r;
  }

  /** A signed-in session whose engine reports one status. */
  const sessionWith = (status: SyncStatus) =>
    ({
      user: { id: "u", email: "me@example.test" },
      engine: { subscribe: (listener: (s: SyncStatus) => void) => (listener(status), () => {}) },
    }) as unknown as CloudSession;

  const footLines = async (isDesktop: boolean, session: CloudSession | null) => {
    await completeOnboarding();
    const r = await render(
      <AppProviders isDesktop={isDesktop}>
        <CloudContext.Provider value={session}>
          <Probe />
          <Shell />
        </CloudContext.Provider>
      </AppProviders>,
    );
    await settle();
    return [...r.container.querySelectorAll(".sidebar-foot .status-button")].map((b) => ({
      text: b.textContent,
      dot: b.querySelector(".status-dot")?.className,
    }));
  };

  it.each([
    [{ state: "syncing", lastSyncedAt: null }, "Syncing…", "status-dot"],
    [{ state: "offline", lastSyncedAt: null }, "Offline — will sync later", "status-dot amber"],
    [{ state: "error", lastSyncedAt: null, message: "x" }, "Sync problem — tap for details", "status-dot warn"],
    [{ state: "idle", lastSyncedAt: null }, "Synced", "status-dot"],
  ] as const)("shows the web edition's real sync status %j in the sidebar", async (status, text, dot) => {
    expect(await footLines(false, sessionWith(status))).toEqual([{ text, dot }]);
  });

  it("says the web edition without an account keeps its data in the browser, and leads to where it can be taken away", async () => {
    expect(await footLines(false, null)).toEqual([{ text: "Preview — data isn’t saved", dot: "status-dot warn" }]);
    await cleanup();
    await db.execute("DELETE FROM settings");
    setWebVault(db as unknown as WebDatabase);
    try {
      expect(await footLines(false, null)).toEqual([{ text: "Saved in this browser", dot: "status-dot" }]);
      await click(document.querySelector<HTMLElement>(".sidebar-foot .status-button"));
      expect(app!.route).toEqual({ name: "settings", section: "data" });
    } finally {
      setWebVault(null);
    }
  });

  it("adds the account's sync line below the backup line on the desktop only while signed in", async () => {
    expect((await footLines(true, null)).map((l) => l.text)).toEqual(["No backup yet"]);
    await cleanup();
    await db.execute("DELETE FROM settings");
    const lines = await footLines(true, sessionWith({ state: "error", lastSyncedAt: null, message: "x" }));
    expect(lines).toEqual([
      { text: "No backup yet", dot: "status-dot" },
      { text: "Sync problem", dot: "status-dot warn" },
    ]);
  });

  it("lists active courses, counts what is due and marks a running focus session", async () => {
    await db.execute("INSERT INTO courses (code, name, color) VALUES ('CHEM 101', 'Chemistry', '#aa0000'), ('', 'Biology', '#00aa00')");
    await db.execute("INSERT INTO courses (code, name, archived) VALUES ('OLD', 'Old course', 1)");
    await db.execute("INSERT INTO courses (code, name, deleted_at) VALUES ('GONE', 'Gone', '2026-01-01T00:00:00Z')");
    await db.execute(
      "INSERT INTO assignments (title, due_date, status, course_id) VALUES ('a', '2020-01-01', 'todo', 1), ('b', '2020-01-01', 'done', 1), ('c', '2999-01-01', 'todo', NULL), ('d', '2020-01-02', 'todo', 4), ('e', '2020-01-03', 'in_progress', NULL)",
    );
    await db.execute("INSERT INTO focus_sessions (title, status) VALUES ('x', 'running')");
    const r = await mount();
    const sidebar = r.container.querySelector(".sidebar")!;
    expect([...sidebar.querySelectorAll(".nav-label")].map((l) => l.textContent)).toEqual([
      ...NAV_ITEMS.map((n) => n.label),
      "Biology",
      "CHEM 101",
      "Settings",
    ]);
    expect(sidebar.querySelector(".nav-count")?.textContent).toBe("2");
    expect(sidebar.querySelector('[aria-label="Session in progress"]')).not.toBeNull();
  });

  it("keeps the page area across a course's tabs and re-creates it for another course", async () => {
    await db.execute("INSERT INTO courses (code, name) VALUES ('A1', 'Alpha'), ('B2', 'Beta')");
    const r = await mount();
    const heading = () => r.container.querySelector(".page-header h1")?.textContent ?? "";
    const selectedTab = () => r.container.querySelector('[role="tab"][aria-selected="true"]')?.textContent ?? "";
    await act(async () => app!.navigate({ name: "course", id: 1 }));
    // The course's own page, not its loading state: the page's chunk may take its time to load.
    await waitFor(() => heading().includes("Alpha"), { what: "the course page of Alpha" });
    const first = r.container.querySelector(".page-scroll");
    expect(first).not.toBeNull();
    await act(async () => app!.navigate({ name: "course", id: 1, tab: "grades" }));
    await waitFor(() => selectedTab() === "Grades", { what: "the Grades tab of Alpha" });
    expect(r.container.querySelector(".page-scroll")).toBe(first);
    await act(async () => app!.navigate({ name: "course", id: 2 }));
    await waitFor(() => !!r.container.querySelector(".page-header h1")?.textContent?.includes("Beta"));
    expect(r.container.querySelector(".page-scroll")).not.toBe(first);
    expect(r.container.querySelector(".page-header h1")?.textContent).toContain("Beta");
  });

  it("answers the keyboard shortcuts", async () => {
    const r = await mount();
    await key(window, { key: "2", ctrlKey: true });
    // A move to Courses starts its read at the key and shows the page in the next task at the earliest.
    await waitFor(() => app!.route.name === "courses", { what: "Courses" });
    expect(app!.route).toEqual({ name: "courses" });
    await key(window, { key: "2", ctrlKey: true, shiftKey: true });
    await key(window, { key: "0", ctrlKey: true });
    expect(app!.route).toEqual({ name: "focus" });
    const input = document.createElement("input");
    r.container.appendChild(input);
    input.focus();
    await key(input, { key: "[", ctrlKey: true });
    expect(app!.route).toEqual({ name: "focus" });
    await key(input, { key: "n", ctrlKey: true });
    expect(app!.quickAddOpen).toBe(true);
    // While a dialog is open the page's shortcuts wait: they would leave what is typed in it.
    await key(document.body, { key: "[", ctrlKey: true });
    expect(app!.route).toEqual({ name: "focus" });
    await key(document.body, { key: "Escape" });
    await waitFor(() => !app!.quickAddOpen, { what: "quick add to close" });
    await key(document.body, { key: "[", ctrlKey: true });
    await waitFor(() => app!.route.name === "courses", { what: "Courses again" });
    expect(app!.route).toEqual({ name: "courses" });
    const settings = await key(document.body, { key: ",", ctrlKey: true });
    expect(settings.defaultPrevented).toBe(true);
    expect(app!.route).toEqual({ name: "settings" });
  });

  it("offers the other pages and the courses under More", async () => {
    await db.execute("INSERT INTO courses (code, name) VALUES ('CHEM 101', 'Chemistry')");
    const r = await mount();
    const tabbar = r.container.querySelector(".tabbar")!;
    expect([...tabbar.querySelectorAll(".tab span")].map((s) => s.textContent)).toEqual(["Home", "Focus", "Tasks", "Flashcards", "More"]);
    await click(byText(tabbar, "More", "button"));
    await settle();
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.querySelector("h2")?.textContent).toBe("Quillbee");
    await click(byText(dialog, "Chemistry", "button") ?? byText(dialog, /CHEM 101/, "button"));
    await settle();
    expect(app!.route).toEqual({ name: "course", id: 1 });
    expect(byText(tabbar, "More", "button")?.getAttribute("aria-current")).toBe("page");
  });
});

describe("Recovery", () => {
  const info = {
    version: "1.4.0",
    schemaVersion: 5,
    dataDir: "/home/a/.local/share/Quillbee",
    dbPath: "",
    backupsDir: "",
    materialsDir: "",
    startupError: "The database failed its integrity check.",
  };
  const entry = (i: number) => ({
    fileName: `quillbee-2026050${i}-120000-000-pre-migration.sqlite3`,
    path: `/b/${i}.sqlite3`,
    reason: "pre-migration",
    createdAt: `2026-05-0${i}T12:00:00Z`,
    sizeBytes: 1,
    automatic: true,
  });

  function desktop(reply: (cmd: string, args: unknown) => unknown) {
    window.__QUILLBEE_SHELL__ = {};
    const invoke = vi.fn(async (cmd: string, args?: unknown) => reply(cmd, args));
    configureShellFacilities({ invoke: async () => invoke as never });
    return invoke;
  }

  it("lists the backups and restores the chosen one", async () => {
    const invoke = desktop((cmd) => (cmd === "backup_overview" ? { backups: [entry(1), entry(2)], state: {} } : { path: "/b/2.sqlite3" }));
    const restored = vi.fn();
    const r = await render(<Recovery info={info} onRestored={restored} />);
    await settle();
    expect(r.container.querySelector("h1")?.textContent).toBe("Quillbee couldn’t open your data");
    expect(r.container.textContent).toContain(
      "The database failed its integrity check. Your files have not been changed. You can restore one of your backups below — the current file will be kept alongside it, not deleted.",
    );
    expect(r.container.textContent).toContain("Data folder: /home/a/.local/share/Quillbee");
    // SQLite's own text has no full stop and can span lines: each line stays a line, the last one ends.
    await r.rerender(<Recovery info={{ ...info, startupError: "Could not open database: file is not a database\nsecond line" }} onRestored={restored} />);
    const text = r.container.querySelector(".recovery-error")!;
    const shown = [...text.childNodes].map((n) => (n.nodeName === "BR" ? "\n" : n.textContent)).join("");
    expect(shown).toMatch(/^Could not open database: file is not a database\nsecond line\. Your files have not been changed\. /);
    expect(r.container.textContent).toContain("pre migration");
    const buttons = [...r.container.querySelectorAll(".recovery-list button")];
    expect(buttons).toHaveLength(2);
    await click(buttons[1]!);
    await settle();
    expect(invoke).toHaveBeenCalledWith("backup_restore", { path: "/b/2.sqlite3" });
    expect(restored).toHaveBeenCalled();
  });

  it("shows a failed restore's text and keeps the list usable", async () => {
    desktop((cmd) => {
      if (cmd === "backup_overview") return { backups: [entry(1)], state: {} };
      throw "Restore cancelled: could not back up your current data first (disk full). Nothing has been changed.";
    });
    const restored = vi.fn();
    const r = await render(<Recovery info={info} onRestored={restored} />);
    await settle();
    await click(byText(r.container, "Restore", "button"));
    await settle();
    expect(r.container.querySelector('[role="alert"]')?.textContent).toContain("Nothing has been changed.");
    expect(restored).not.toHaveBeenCalled();
    expect((byText(r.container, "Restore", "button") as HTMLButtonElement).disabled).toBe(false);
  });

  it("says so when there are no backups, and restores a chosen file", async () => {
    const invoke = desktop((cmd) => (cmd === "backup_overview" ? { backups: [], state: {} } : {}));
    const open = vi.fn(async () => "/elsewhere/copy.sqlite3");
    configureShellFacilities({ dialogs: async () => ({ open, save: async () => null }) });
    const r = await render(<Recovery info={info} onRestored={() => {}} />);
    await settle();
    expect(r.container.textContent).toContain("No backups found in the Backups folder.");
    await click(byText(r.container, "Choose a backup file…", "button"));
    await settle();
    expect(open).toHaveBeenCalledWith({
      title: "Choose a Quillbee backup",
      directory: false,
      multiple: false,
      filters: [{ name: "Quillbee backup", extensions: ["sqlite3", "db"] }],
    });
    expect(invoke).toHaveBeenCalledWith("backup_restore", { path: "/elsewhere/copy.sqlite3" });
  });
});
