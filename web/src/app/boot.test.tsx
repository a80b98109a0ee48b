import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { resetDatabaseForTests } from "../data/db";
import { createMemoryDatabase } from "../data/memoryDatabase";
import { configureShellFacilities } from "../platform";
import { boot } from "./boot";

// The web edition without an account, started on a database whose copy of the older file is still
// on its way: the application shows at once, and a copy that then fails is reported in the place
// and the words of a failed opening.

afterEach(() => {
  document.body.innerHTML = "";
  resetDatabaseForTests();
});

async function started(copied: Promise<void>) {
  document.body.innerHTML = '<div id="root"></div>';
  const db = await createMemoryDatabase();
  await act(() => boot({ webDatabase: async () => Object.assign(db, { copied }) }));
  return db;
}

describe("starting on a database whose copy is still being written", () => {
  it("shows the failed opening's page, with the copy's failure, when the copy fails", async () => {
    let fail: (e: unknown) => void = () => {};
    const db = await started(new Promise<void>((_done, failed) => (fail = failed)));
    expect(document.querySelector(".open-failure")).toBeNull();
    await act(async () => fail(new Error("The quota was exceeded.")));
    await expect.poll(() => document.querySelector(".open-failure")?.textContent ?? "").toContain("Couldn’t open your data");
    expect(document.querySelector(".open-failure")?.textContent).toContain("The quota was exceeded.");
    // Only the failure is left on the page.
    expect(document.querySelectorAll("#root")).toHaveLength(1);
    expect(document.querySelector("#root nav")).toBeNull();
    db.close();
  });

  it("takes the application down before it shows the failure, so no second tree shares the page", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    let fail: (e: unknown) => void = () => {};
    const db = await started(new Promise<void>((_done, failed) => (fail = failed)));
    await act(async () => fail(new Error("The quota was exceeded.")));
    await expect.poll(() => document.querySelector(".open-failure")).not.toBeNull();
    expect(errors.mock.calls.map((call) => String(call[0])).filter((text) => text.includes("createRoot"))).toEqual([]);
    errors.mockRestore();
    db.close();
  });

  it("keeps the application once the copy has landed", async () => {
    const db = await started(Promise.resolve());
    await act(async () => {});
    expect(document.querySelector(".open-failure")).toBeNull();
    // The first start's screen comes from a chunk of its own: the page shows it once that is in.
    await expect.poll(() => document.querySelector("#root")?.childElementCount ?? 0).toBeGreaterThan(0);
    db.close();
  });
});

// The desktop window: start-up asks the native side about the data, then reads the settings while
// the screens arrive: its settings are there for the first render, and a failed opening reads nothing.
describe("starting in the desktop window", () => {
  afterEach(() => {
    delete window.__QUILLBEE_SHELL__;
    vi.unstubAllGlobals();
  });

  async function desktopOver(db: Awaited<ReturnType<typeof createMemoryDatabase>>, startupError: string | null) {
    window.__QUILLBEE_SHELL__ = {};
    const commands: string[] = [];
    const reply = async (cmd: string, args?: { sql?: string; params?: never[] }) => {
      commands.push(cmd);
      if (cmd === "app_info")
        return { version: "1.0.0", dataDir: "/home/a/.local/share/Quillbee", backupsDir: "/b", materialsDir: "/m", startupError };
      if (cmd === "db_select") return db.select(args!.sql!, args!.params ?? []);
      if (cmd === "db_execute") return db.execute(args!.sql!, args!.params ?? []);
      if (cmd === "backup_overview") return { backups: [], state: {} };
      return null;
    };
    // The native side's facilities and the command channel the data layer speaks over.
    configureShellFacilities({ invoke: async () => reply as never });
    vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
      const value = await reply(decodeURIComponent(String(url).split("/").pop()!), JSON.parse(String(init.body ?? "null")));
      return new Response(JSON.stringify(value ?? null), { headers: { "Content-Type": "application/json" } });
    });
    document.body.innerHTML = '<div id="root"></div>';
    const root = document.getElementById("root")!;
    const firstContent = new Promise<string>((done) => {
      const observer = new MutationObserver(() => {
        if (!root.firstElementChild) return;
        observer.disconnect();
        done(root.innerHTML);
      });
      observer.observe(root, { childList: true });
    });
    await act(() => boot());
    return { commands, firstContent };
  }

  it("opens on the shell of an onboarded student, with the settings read during start-up", async () => {
    const db = await createMemoryDatabase();
    await db.execute("INSERT INTO settings (key, value) VALUES ('onboarding', '{\"completedAt\":\"2026-01-01T00:00:00Z\"}')");
    const { commands, firstContent } = await desktopOver(db, null);
    expect(await firstContent).toContain('aria-label="Main"');
    expect(commands[0]).toBe("app_info");
    db.close();
  });

  it("shows the recovery screen and reads nothing when the data could not be opened", async () => {
    const db = await createMemoryDatabase();
    const { commands, firstContent } = await desktopOver(db, "The database failed its integrity check.");
    expect(await firstContent).toContain("Quillbee couldn’t open your data");
    expect(commands).not.toContain("db_select");
    db.close();
  });
});
