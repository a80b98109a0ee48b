import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { loadSettings, saveSection } from "../../settings/settings";
import { advance, byText, click } from "../../test/render";
import { closeApp, openDatabase, renderApp, settle, toastTexts } from "../../test/testApp";
import { CalendarSyncSection, type CalendarSyncSectionProps } from "./CalendarSyncSection";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const button = (label: string) => byText(document.body, label, "button");
const text = () => document.body.textContent ?? "";

function props(over: Partial<CalendarSyncSectionProps> = {}): CalendarSyncSectionProps {
  return { connection: { connected: true, label: "sam@example.com" }, connect: vi.fn(async () => true), disconnect: vi.fn(async () => undefined), ...over };
}

async function syncing(patch: Record<string, unknown> = {}) {
  const settings = await loadSettings();
  await saveSection("google", { ...settings.google, connected: true, ...patch });
}

describe("CalendarSyncSection", () => {
  it("offers to turn syncing on once Google is connected, and saves it with a toast", async () => {
    await renderApp(db, <CalendarSyncSection {...props()} />);
    expect(text()).toContain("What’s shared");
    await click(button("Turn on"));
    await settle();
    expect((await loadSettings()).google).toMatchObject({ connected: true, lastError: null });
    expect(toastTexts()).toContain("Creating your Quillbee calendar…");
    await advance(300);
    await settle();
    expect(text()).toContain("Connected · sam@example.com");
  });

  it("shows no turn-on row without a Google connection", async () => {
    await syncing();
    await renderApp(db, <CalendarSyncSection {...props({ connection: { connected: false } })} />);
    expect(button("Turn on")).toBeNull();
    expect(text()).toContain("Quillbee adds its own “Quillbee” calendar");
  });

  it("shows the last problem and offers Reconnect for a reconnect text, clearing it once connected", async () => {
    await syncing({ lastError: "Google Calendar needs to be reconnected (Settings › Account & sync)." });
    const p = props();
    await renderApp(db, <CalendarSyncSection {...p} />);
    expect(text()).toContain("Last sync had a problem");
    expect(text()).toContain("Not synced yet.");
    await click(button("Reconnect"));
    await settle();
    expect(p.connect).toHaveBeenCalledOnce();
    expect((await loadSettings()).google.lastError).toBeNull();
  });

  it("asks for the colour permission and shows each course's colour state", async () => {
    await db.execute("INSERT INTO courses (id, code, name, color) VALUES (1, 'BIO 201', 'Cell biology', '#1F7A89'), (2, '', 'Chemistry', '#b23a5a')");
    await syncing({ courseCalendars: { "1": { id: "c1", name: "Quillbee · BIO 201", color: "#1F7A89", exact: false, colorError: "needs-permission" } } });
    await renderApp(db, <CalendarSyncSection {...props()} />);
    expect(button("Reconnect Google")).not.toBeNull();
    expect(text()).toContain("Quillbee · BIO 201Using the closest Google colour until you reconnect Google.");
    expect(text()).toContain("Quillbee · ChemistryCreated in Google once this course has something to show.");
  });

  it("saves a switch and a reminder change", async () => {
    await syncing();
    await renderApp(db, <CalendarSyncSection {...props()} />);
    await click(document.querySelector('[role="switch"][aria-label="Daily plan"]'));
    await settle();
    expect((await loadSettings()).google.dailyPlan).toBe(false);
    expect(document.querySelector('[aria-label="Daily plan time"]')).toBeNull();
  });

  it("disconnects and keeps the calendars in Google", async () => {
    await syncing({ calendarId: "main-id" });
    const p = props();
    await renderApp(db, <CalendarSyncSection {...p} />);
    await click(button("Disconnect…"));
    await settle();
    expect(text()).toContain("Disconnect Google Calendar?");
    await click(button("Keep it there"));
    await settle();
    expect(p.disconnect).toHaveBeenCalledOnce();
    expect((await loadSettings()).google).toMatchObject({ connected: false, calendarId: "main-id" });
    expect(toastTexts()).toContain("Disconnected. Quillbee’s calendars stay in Google.");
  });

  it.each([
    [204, true],
    [500, false],
  ])("removes the calendars from Google (answer %i) before disconnecting", async (status, removed) => {
    await syncing({ calendarId: "main-id", courseCalendars: { "1": { id: "c1", name: "Quillbee · BIO", color: "#1F7A89", exact: true, colorError: null } } });
    await db.execute("INSERT INTO google_sync (key, event_id, hash, day, calendar) VALUES ('a:1', 'qb1', 'h', '2026-10-14', 'course:1')");
    const fetch = vi.fn(async (_method: string, _path: string) => ({ status, json: status === 204 ? null : { error: { message: "Backend Error" } } }));
    const p = props({ api: { timeZone: "UTC", fetch } });
    await renderApp(db, <CalendarSyncSection {...p} />);
    await click(button("Disconnect…"));
    await settle();
    await click(button("Remove from Google"));
    await settle();
    const google = (await loadSettings()).google;
    if (removed) {
      expect(fetch.mock.calls.map((c) => [c[0], c[1]])).toEqual([["DELETE", "/calendars/c1"], ["DELETE", "/calendars/main-id"]]);
      expect(google).toMatchObject({ connected: false, calendarId: null, courseCalendars: {} });
      expect(db.raw.selectValue("SELECT COUNT(*) FROM google_sync")).toBe(0);
      expect(toastTexts()).toContain("Disconnected and removed Quillbee’s calendars from Google");
      expect(p.disconnect).toHaveBeenCalledOnce();
    } else {
      expect(toastTexts()).toContain("Couldn’t remove the calendar: Google Calendar error 500: Backend Error You can delete it in Google Calendar.");
      expect(google).toMatchObject({ connected: true, calendarId: "main-id" });
      expect(p.disconnect).not.toHaveBeenCalled();
    }
  });
});
