// @vitest-environment node
/// <reference types="node" />
// The mirror's runs against the Google Calendar stand-in on a loopback port: real requests, real
// answers, the whole schema in memory.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createGoogleCalendarService } from "../../../standin/services/googleCalendar.mjs";
import { resetDatabaseForTests, setDatabase, type DbAdapter, type Statement } from "../data/db";
import { createMemoryDatabase, type MemoryDatabase } from "../data/memoryDatabase";
import type { MirrorSession } from "../engines/google";
import { loadSettings, saveSection, type AppSettings } from "../settings";
import { NEEDS_PERMISSION } from "./calendars";
import { configureGoogleSync, resetGoogleSyncForTests, runGoogleSync } from "./runner";
import { syncGoogleCalendar, type GoogleSyncSources } from "./syncRun";

const google = createGoogleCalendarService({ acceptToken: (t) => t.startsWith("token-") });
let server: Server;
let base = "";

beforeAll(async () => {
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      void google.handle(req, res, new URL(req.url ?? "/", "http://127.0.0.1"), Buffer.concat(chunks)).then((handled) => {
        if (!handled) res.writeHead(404).end();
      });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/calendar/v3`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

/** Wednesday 2026-10-14, 09:00 local time. */
const NOW = new Date(2026, 9, 14, 9, 0, 0);
const TODAY = "2026-10-14";

let db: MemoryDatabase;
let transactions: Statement[][];
let sessions: MirrorSession[];
let tokens: boolean[];

function sources(over: Partial<GoogleSyncSources> = {}): GoogleSyncSources {
  let n = 0;
  return {
    base,
    timeZone: "Europe/Berlin",
    sleep: async () => undefined,
    now: () => NOW,
    getAccessToken: async ({ refresh }) => {
      tokens.push(refresh);
      return `token-${++n}`;
    },
    readStudySessions: async () => sessions,
    ...over,
  };
}

async function googleSection(patch: Partial<AppSettings["google"]> = {}): Promise<void> {
  const settings = await loadSettings();
  await saveSection("google", { ...settings.google, connected: true, dailyPlan: false, ...patch });
}

const rows = (sql: string) => db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];
const eventRequests = () => google.log.filter((e) => e.route.startsWith("events."));
const summaries = () => [...google.state.calendars.values()].map((c) => c.summary).sort();

beforeEach(async () => {
  google.reset();
  resetGoogleSyncForTests();
  db = await createMemoryDatabase();
  transactions = [];
  sessions = [];
  tokens = [];
  const counting: DbAdapter = {
    ...db,
    transaction: (statements) => {
      transactions.push(statements);
      return db.transaction(statements);
    },
  };
  setDatabase(counting);
  await db.execute("INSERT INTO courses (id, code, name, color) VALUES (1, 'BIO 201', 'Cell biology', '#1F7A89'), (2, 'CHEM 110', 'Chemistry', '#808080')");
  await db.execute(
    `INSERT INTO assignments (id, course_id, title, kind, due_date, due_time) VALUES
       (1, 1, 'Lab report', 'assignment', '${TODAY}', '23:50'),
       (2, NULL, 'Scholarship form', 'task', '2026-10-20', NULL)`,
  );
  await db.execute(`INSERT INTO events (id, course_id, title, kind, start_at, end_at, location) VALUES (1, 1, 'Lecture', 'class', '${TODAY}T10:00', '${TODAY}T11:30', 'Hall B')`);
  await googleSection();
});
afterEach(() => {
  resetDatabaseForTests();
  db.close();
});

describe("a run against Google", () => {
  it("first creates the main and the course calendar in the course's colour and puts every event", async () => {
    const counts = await syncGoogleCalendar(sources());
    expect(counts).toEqual({ created: 3, updated: 0, deleted: 0, failed: 0 });
    expect(summaries()).toEqual(["Quillbee", "Quillbee · BIO 201"]);

    const settings = (await loadSettings()).google;
    const main = google.state.calendars.get(settings.calendarId!)!;
    expect(main.description).toBe("Deadlines, classes, study sessions and your daily plan from Quillbee. Managed by the app — changes here may be overwritten.");
    expect(main.timeZone).toBe("Europe/Berlin");
    const course = settings.courseCalendars["1"]!;
    expect(course).toMatchObject({ name: "Quillbee · BIO 201", color: "#1F7A89", exact: true, colorError: null });
    expect(google.state.calendarList.get(course.id)).toMatchObject({ backgroundColor: "#1f7a89", foregroundColor: "#ffffff" });
    expect(settings.lastError).toBeNull();
    expect(settings.lastSyncAt).toBe(NOW.toISOString().replace(/\.\d{3}Z$/, "Z"));

    // Each new event: a PUT at its own id, which Google does not know yet, then the POST.
    expect(eventRequests().map((e) => `${e.route} ${e.status}`)).toEqual(["events.update 404", "events.insert 200", "events.update 404", "events.insert 200", "events.update 404", "events.insert 200"]);
    const inCourse = google.liveEvents(course.id).map((e) => [e.summary, e.colorId, e.status, e.location]);
    expect(inCourse).toEqual([
      ["Due: BIO 201 · Lab report", undefined, "confirmed", undefined], // the calendar shows the exact colour
      ["BIO 201 · Lecture", undefined, "confirmed", "Hall B"],
    ]);
    expect(google.liveEvents(main.id).map((e) => e.summary)).toEqual(["To do: Scholarship form"]);
    expect(rows("SELECT key, calendar, length(event_id) AS n FROM google_sync ORDER BY key")).toEqual([
      { key: "a:1", calendar: "course:1", n: 42 },
      { key: "a:2", calendar: "main", n: 42 },
      { key: "e:1", calendar: "course:1", n: 42 },
    ]);
  });

  it("sends no event request at all the second time", async () => {
    await syncGoogleCalendar(sources());
    google.log.length = 0;
    expect(await syncGoogleCalendar(sources())).toEqual({ created: 0, updated: 0, deleted: 0, failed: 0 });
    expect(eventRequests()).toEqual([]);
    expect(google.log.map((e) => e.route)).toEqual(["calendars.get", "calendarList.list", "calendars.get"]);
  });

  it("puts a second time when the PUT answers 404 and the POST 409", async () => {
    await syncGoogleCalendar(sources());
    await db.execute("UPDATE assignments SET title = 'Lab report (final)' WHERE id = 1");
    google.log.length = 0;
    google.faults.add("events.update", "notFound");
    google.faults.add("events.insert", "conflict");
    expect(await syncGoogleCalendar(sources())).toEqual({ created: 0, updated: 1, deleted: 0, failed: 0 });
    expect(eventRequests().map((e) => `${e.method} ${e.status}`)).toEqual(["PUT 404", "POST 409", "PUT 200"]);
    const put = eventRequests()[2]!;
    expect(put.body).toMatchObject({ summary: "Due: BIO 201 · Lab report (final)", status: "confirmed" });
  });

  it("falls back to the nearest event colour when the calendar list refuses the colour", async () => {
    google.faults.add("calendarList.patch", "forbidden");
    await syncGoogleCalendar(sources());
    const course = (await loadSettings()).google.courseCalendars["1"]!;
    expect(course).toMatchObject({ exact: false, colorError: NEEDS_PERMISSION });
    expect(google.liveEvents(course.id).map((e) => e.colorId)).toEqual(["7", "7"]);
  });

  it("moves an item to another course: deleted in the old calendar, created in the new one", async () => {
    await syncGoogleCalendar(sources());
    const before = rows("SELECT event_id FROM google_sync WHERE key = 'a:1'")[0]!.event_id;
    await db.execute("UPDATE assignments SET course_id = 2 WHERE id = 1");
    expect(await syncGoogleCalendar(sources())).toEqual({ created: 1, updated: 0, deleted: 1, failed: 0 });
    const calendars = (await loadSettings()).google.courseCalendars;
    expect(google.liveEvents(calendars["1"]!.id).map((e) => e.summary)).toEqual(["BIO 201 · Lecture"]);
    expect(google.liveEvents(calendars["2"]!.id).map((e) => [e.summary, e.colorId])).toEqual([["Due: CHEM 110 · Lab report", undefined]]);
    expect(google.state.calendarList.get(calendars["2"]!.id)).toMatchObject({ backgroundColor: "#808080", foregroundColor: "#ffffff" });
    const after = rows("SELECT event_id, calendar FROM google_sync WHERE key = 'a:1'")[0]!;
    expect(after.calendar).toBe("course:2");
    expect(after.event_id).not.toBe(before);
  });

  it("records the bookkeeping in one transaction per batch of 40", async () => {
    const values = Array.from({ length: 45 }, (_, i) => `(${100 + i}, NULL, 'Task ${i}', 'task', '2026-10-2${i % 10}', NULL)`).join(", ");
    await db.execute(`INSERT INTO assignments (id, course_id, title, kind, due_date, due_time) VALUES ${values}`);
    const counts = await syncGoogleCalendar(sources());
    expect(counts).toEqual({ created: 48, updated: 0, deleted: 0, failed: 0 });
    expect(transactions.map((t) => t.length)).toEqual([40, 8]);
  });

  it("creates the main calendar anew when it was deleted in Google, and sends its events again", async () => {
    await syncGoogleCalendar(sources());
    const old = (await loadSettings()).google.calendarId!;
    google.state.calendars.delete(old);
    google.state.events.delete(old);
    expect(await syncGoogleCalendar(sources())).toEqual({ created: 1, updated: 0, deleted: 0, failed: 0 });
    const fresh = (await loadSettings()).google.calendarId!;
    expect(fresh).not.toBe(old);
    expect(google.liveEvents(fresh).map((e) => e.summary)).toEqual(["To do: Scholarship form"]);
  });

  it("removes stray app calendars and unused course calendars only after a clean run", async () => {
    await syncGoogleCalendar(sources());
    const calendars = () => (loadSettings().then((s) => s.google.courseCalendars));
    // A calendar left behind by another install, and course 1 with nothing to show any more.
    google.state.calendars.set("stray@group.calendar.google.com", { id: "stray@group.calendar.google.com", summary: "Quillbee · OLD", description: "Managed by the app", timeZone: "UTC" });
    google.state.calendarList.set("stray@group.calendar.google.com", { id: "stray@group.calendar.google.com", summary: "Quillbee · OLD", description: "Managed by the app — changes here may be overwritten.", accessRole: "owner" });
    await db.execute("UPDATE assignments SET deleted_at = '2026-10-14T08:00:00Z' WHERE id = 1");
    await db.execute("UPDATE events SET deleted_at = '2026-10-14T08:00:00Z' WHERE id = 1");

    google.faults.add("events.delete", "unavailable", 4);
    const failedRun = await syncGoogleCalendar(sources());
    expect(failedRun).toMatchObject({ deleted: 1, failed: 1 });
    expect(google.state.calendars.has("stray@group.calendar.google.com")).toBe(true);
    expect(Object.keys(await calendars())).toEqual(["1"]);
    expect((await loadSettings()).google.lastError).toBe("Google Calendar error 503: Backend Error");

    expect(await syncGoogleCalendar(sources())).toMatchObject({ deleted: 1, failed: 0 });
    expect(summaries()).toEqual(["Quillbee"]);
    expect(await calendars()).toEqual({});
    expect((await loadSettings()).google.lastError).toBeNull();
  });
});

describe("course calendars", () => {
  it("renames the calendar when the course's code changes, keeping its events", async () => {
    await syncGoogleCalendar(sources());
    const id = (await loadSettings()).google.courseCalendars["1"]!.id;
    await db.execute("UPDATE courses SET code = 'BIO 202' WHERE id = 1");
    expect(await syncGoogleCalendar(sources())).toEqual({ created: 0, updated: 2, deleted: 0, failed: 0 });
    expect(google.state.calendars.get(id)!.summary).toBe("Quillbee · BIO 202");
    expect(google.liveEvents(id).map((e) => e.summary)).toEqual(["Due: BIO 202 · Lab report", "BIO 202 · Lecture"]);
  });

  it("makes a calendar deleted in Google anew and sends its events again", async () => {
    await syncGoogleCalendar(sources());
    const old = (await loadSettings()).google.courseCalendars["1"]!.id;
    google.state.calendars.delete(old);
    google.state.calendarList.delete(old);
    google.state.events.delete(old);
    expect(await syncGoogleCalendar(sources())).toEqual({ created: 2, updated: 0, deleted: 0, failed: 0 });
    const entry = (await loadSettings()).google.courseCalendars["1"]!;
    expect(entry.id).not.toBe(old);
    expect(entry.exact).toBe(true);
    expect(google.liveEvents(entry.id)).toHaveLength(2);
  });

  it("settles on the oldest of two app calendars with the course's name and removes the other", async () => {
    const make = (id: string) => {
      google.state.calendars.set(id, { id, summary: "Quillbee · BIO 201", description: "Managed by the app", timeZone: "UTC" });
      google.state.calendarList.set(id, { id, summary: "Quillbee · BIO 201", description: "… Managed by the app — changes here may be overwritten.", accessRole: "owner" });
      google.state.events.set(id, new Map());
    };
    make("b-second@group.calendar.google.com");
    make("a-first@group.calendar.google.com");
    await syncGoogleCalendar(sources());
    const entry = (await loadSettings()).google.courseCalendars["1"]!;
    expect(entry).toMatchObject({ id: "a-first@group.calendar.google.com", exact: true });
    expect(google.state.calendars.has("b-second@group.calendar.google.com")).toBe(false);
    expect(google.liveEvents(entry.id)).toHaveLength(2);
  });
});

describe("failures that end a run", () => {
  it("fails with the token service's text and keeps it as the last error, lastSyncAt unchanged", async () => {
    const reconnect = "Google Calendar needs to be reconnected (Settings › Account & sync).";
    const run = syncGoogleCalendar(sources({ getAccessToken: () => Promise.reject(new Error(reconnect)) }));
    await expect(run).rejects.toThrow(reconnect);
    const settings = (await loadSettings()).google;
    expect(settings.lastError).toBe(reconnect);
    expect(settings.lastSyncAt).toBeNull();
    expect(google.log).toEqual([]);
  });

  it("reports an API that is not enabled in its own words", async () => {
    google.faults.add("calendars.insert", "notUsed");
    await expect(syncGoogleCalendar(sources())).rejects.toThrow("The Google Calendar API isn’t enabled for Quillbee yet (the app owner needs to enable it).");
  });

  it("asks for a fresh token after a single 401 and carries on", async () => {
    google.faults.add("calendars.insert", "unauthorized");
    expect(await syncGoogleCalendar(sources())).toMatchObject({ created: 3 });
    expect(tokens.slice(0, 2)).toEqual([false, true]);
  });

  it("does nothing while syncing is off", async () => {
    await googleSection({ connected: false });
    expect(await syncGoogleCalendar(sources())).toBeNull();
    expect(google.log).toEqual([]);
  });
});

describe("runGoogleSync", () => {
  it("runs once at a time and once more after a request made during a run", async () => {
    configureGoogleSync(sources());
    const first = runGoogleSync();
    expect(await runGoogleSync()).toBeNull();
    expect(await runGoogleSync()).toBeNull();
    expect(await first).toMatchObject({ created: 3 });
    // The one follow-up run starts by itself; wait until it has asked Google for the main calendar.
    await expect.poll(() => google.log.filter((e) => e.route === "calendars.get").length).toBeGreaterThan(0);
    await expect.poll(() => google.log.filter((e) => e.route === "calendarList.list").length).toBe(2);
  });

  it("answers null while nothing is configured", async () => {
    expect(await runGoogleSync()).toBeNull();
  });
});

describe("the Google Calendar stand-in", () => {
  const call = (method: string, path: string, token = "token-x", body?: unknown) =>
    fetch(`${base}${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body ? { "content-type": "application/json" } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    }).then(async (r) => ({ status: r.status, json: r.status === 204 ? null : await r.json() }));

  it("refuses a token it does not accept, in Google's error shape", async () => {
    const answer = await call("GET", "/users/me/calendarList", "stolen");
    expect(answer).toEqual({ status: 401, json: { error: { code: 401, message: "Request had invalid authentication credentials.", errors: [{ domain: "global", reason: "authError", message: "Request had invalid authentication credentials." }] } } });
  });

  it("leaves paths outside the API to the server it is mounted in", async () => {
    expect((await fetch(base.replace("/calendar/v3", "/functions/v1/quillbee"))).status).toBe(404);
    expect(google.log).toEqual([]);
  });

  it("pages the calendar list and answers a deleted event with 410", async () => {
    for (const summary of ["A", "B", "C"]) await call("POST", "/calendars", "token-x", { summary });
    const first = await call("GET", "/users/me/calendarList?minAccessRole=owner&maxResults=2");
    expect(first.json.items).toHaveLength(2);
    const second = await call("GET", `/users/me/calendarList?minAccessRole=owner&maxResults=2&pageToken=${first.json.nextPageToken}`);
    expect(second.json.items.map((i: { summary: string }) => i.summary)).toEqual(["C"]);
    expect(second.json.nextPageToken).toBeUndefined();

    const calendar = encodeURIComponent(first.json.items[0].id);
    expect((await call("POST", `/calendars/${calendar}/events`, "token-x", { id: "qb0123456789", summary: "x" })).status).toBe(200);
    expect((await call("POST", `/calendars/${calendar}/events`, "token-x", { id: "not-base32hex!", summary: "x" })).status).toBe(400);
    expect((await call("DELETE", `/calendars/${calendar}/events/qb0123456789`)).status).toBe(204);
    expect((await call("DELETE", `/calendars/${calendar}/events/qb0123456789`)).status).toBe(410);
    expect((await call("POST", `/calendars/${calendar}/events`, "token-x", { id: "qb0123456789", summary: "x" })).status).toBe(409);
    expect((await call("PUT", `/calendars/${calendar}/events/qb0123456789`, "token-x", { summary: "y", status: "confirmed" })).status).toBe(200);
    expect(google.liveEvents(first.json.items[0].id).map((e) => e.summary)).toEqual(["y"]);
  });

  it("answers queued faults once each, in order, per route", async () => {
    google.faults.add("calendars.insert", "rateLimit");
    google.faults.add("calendars.insert", { status: 500, reason: "backendError", message: "Oops" });
    expect(google.faults.pending()).toEqual({ "calendars.insert": 2 });
    const answers = [];
    for (let i = 0; i < 3; i += 1) answers.push(await call("POST", "/calendars", "token-x", { summary: "Q" }));
    expect(answers.map((a) => [a.status, a.json.error?.errors[0].reason])).toEqual([[403, "rateLimitExceeded"], [500, "backendError"], [200, undefined]]);
    expect(google.log.map((e) => `${e.route} ${e.status}`)).toEqual(["calendars.insert 403", "calendars.insert 500", "calendars.insert 200"]);
  });
});
