// @vitest-environment node
/// <reference types="node" />
// The mirror wired to the account, against the backend stand-in with its Google Calendar stand-in:
// the token comes from the backend function's "token" action through the unchanged client library,
// the study sessions and topics from the database, the daily plan's suggestions from the planner.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
// The stand-in is plain JavaScript at the repository root.
// @ts-expect-error no type declarations for the stand-in server
import { startStandin } from "../../../standin/server.mjs";
import type { GoogleCalendarService } from "../../../standin/services/googleCalendar.mjs";
import { createBackendClient, setBackendClient } from "../cloud/client";
import { forgetToken, reconnectText } from "../cloud/connections";
import { resetDatabaseForTests, setDatabase } from "../data/db";
import { createMemoryDatabase, type MemoryDatabase } from "../data/memoryDatabase";
import { loadSettings, saveSection } from "../settings";
import { accountGoogleSources } from "./accountSources";
import { configureGoogleSync, resetGoogleSyncForTests, runGoogleSync } from "./runner";
import { memoryStorage } from "../test/memoryStorage";

interface Standin {
  origin: string;
  key: string;
  googleApi: string;
  google: GoogleCalendarService;
  state: { connections: Map<string, Record<string, { since: string; label: string; revoked?: boolean }>> };
  tokens: { revoke(provider: string, userId: string): void };
  createUser(email: string, password: string): { id: string };
  requestsTo(prefix: string): { method: string; path: string }[];
  close(): Promise<void>;
}


/** Wednesday 2026-10-14, 09:00 local time. */
const NOW = new Date(2026, 9, 14, 9, 0, 0);
const TODAY = "2026-10-14";

let standin: Standin;
let uid = "";
let db: MemoryDatabase;
let users = 0;

beforeAll(async () => {
  standin = (await startStandin({ webRoot: null })) as Standin;
});
afterAll(() => standin.close());

beforeEach(async () => {
  standin.google.reset();
  resetGoogleSyncForTests();
  forgetToken("google");
  const email = `mirror${++users}@example.test`;
  uid = standin.createUser(email, "correct horse battery").id;
  const client = await createBackendClient({ url: standin.origin, key: standin.key }, memoryStorage());
  const { error } = await client.auth.signInWithPassword({ email, password: "correct horse battery" });
  if (error) throw error;
  setBackendClient(client);
  // As the consent page leaves it once the student allowed Quillbee.
  standin.state.connections.set(uid, { google: { since: "2026-10-01T08:00:00.000Z#1", label: email } });

  db = await createMemoryDatabase();
  setDatabase(db);
  await db.execute("INSERT INTO courses (id, code, name, color) VALUES (1, 'BIO 201', 'Cell biology', '#1F7A89')");
  await db.execute(`INSERT INTO assignments (id, course_id, title, kind, due_date, due_time) VALUES (1, 1, 'Lab report', 'assignment', '2026-10-16', '23:50')`);
  await db.execute("INSERT INTO study_topics (id, course_id, assignment_id, name) VALUES (1, 1, 1, 'Enzymes')");
  const settings = await loadSettings();
  await saveSection("google", { ...settings.google, connected: true, deadlines: true, classes: true, sessions: true, dailyPlan: true });
  configureGoogleSync(accountGoogleSources({ base: standin.googleApi, timeZone: "Europe/Berlin", sleep: async () => undefined, now: () => NOW }));
});
afterEach(() => {
  setBackendClient(undefined);
  resetDatabaseForTests();
  db.close();
});

const eventRequests = () => standin.google.log.filter((e) => e.route.startsWith("events."));
const tokenCalls = () => standin.requestsTo("/functions/v1/quillbee").length;

describe("the mirror over the account", () => {
  it("runs first with a token the backend issued, and a second run sends no event request", async () => {
    const counts = await runGoogleSync();
    // The deadline, and a daily plan for each of the 7 days.
    expect(counts).toEqual({ created: 8, updated: 0, deleted: 0, failed: 0 });
    expect([...standin.google.state.calendars.values()].map((c) => c.summary).sort()).toEqual(["Quillbee", "Quillbee · BIO 201"]);
    expect(standin.google.log.every((e) => e.status !== 401)).toBe(true);
    expect(tokenCalls()).toBe(1); // one token serves the whole run

    const google = (await loadSettings()).google;
    expect(google.lastError).toBeNull();
    const plan = standin.google.liveEvents(google.calendarId!).find((e) => e.summary === "🐾 Today’s plan" && (e.start as { dateTime: string }).dateTime.startsWith(TODAY));
    // Nothing planned today: the planner suggests the topic's study, after the available hours begin.
    expect(plan?.description).toContain("Suggested study:\n• 18:00 BIO 201 Enzymes (60 min)");

    standin.google.log.length = 0;
    expect(await runGoogleSync()).toEqual({ created: 0, updated: 0, deleted: 0, failed: 0 });
    expect(eventRequests()).toEqual([]);
  });

  it("records the reconnect text when the token answer is 409", async () => {
    await runGoogleSync();
    // The student withdrew Quillbee's access at Google: the backend's refresh fails from now on.
    standin.state.connections.get(uid)!.google!.revoked = true;
    standin.tokens.revoke("google", uid);

    await expect(runGoogleSync()).rejects.toThrow(reconnectText("google"));
    const google = (await loadSettings()).google;
    expect(google.lastError).toBe("Google Calendar needs to be reconnected (Settings › Account & sync).");
    // The stale token was tried once and answered 401; the fresh one was asked for and refused.
    expect(standin.google.log.at(-1)).toMatchObject({ route: "calendars.get", status: 401 });
  });
});
