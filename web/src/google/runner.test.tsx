import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invalidate } from "../data";
import { advance, cleanup, flushAsync, renderHook } from "../test/render";
import { holdAccountData, resetAccountDataForTests } from "../cloud/accountData";
import { forgetProviderTokens } from "../cloud/connections";
import { ACCOUNT_CHANGED_TEXT, configureGoogleSync, resetGoogleSyncForTests, runGoogleSync, useGoogleSyncRunning, useGoogleSyncSchedule } from "./runner";
import type { GoogleSyncSources, SyncCounts } from "./syncRun";

const runs: { finish: (c: SyncCounts | null) => void; fail: (e: Error) => void; sources: GoogleSyncSources }[] = [];
vi.mock("./syncRun", () => ({
  syncGoogleCalendar: (sources: GoogleSyncSources) =>
    new Promise<SyncCounts | null>((resolve, reject) => {
      runs.push({ finish: resolve, fail: reject, sources });
    }),
}));

const COUNTS: SyncCounts = { created: 1, updated: 0, deleted: 0, failed: 0 };

beforeEach(() => {
  vi.useFakeTimers();
  runs.length = 0;
  resetGoogleSyncForTests();
  resetAccountDataForTests();
  configureGoogleSync({} as GoogleSyncSources);
});
afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

describe("runGoogleSync", () => {
  it("joins requests made during a run into exactly one more run, and shows that it runs", async () => {
    const { result } = await renderHook(() => useGoogleSyncRunning());
    expect(result.current).toBe(false);
    const first = runGoogleSync();
    await flushAsync();
    expect(result.current).toBe(true);
    expect(await runGoogleSync()).toBeNull();
    expect(await runGoogleSync()).toBeNull();
    expect(runs).toHaveLength(1);
    runs[0]!.finish(COUNTS);
    expect(await first).toEqual(COUNTS);
    await flushAsync();
    expect(runs).toHaveLength(2); // the follow-up
    expect(result.current).toBe(true);
    runs[1]!.fail(new Error("Google Calendar error 500: x")); // nobody waits for it: no unhandled rejection
    await flushAsync();
    expect(runs).toHaveLength(2);
    expect(result.current).toBe(false);
  });
});

describe("a change of account during a run", () => {
  it("refuses the run any further token and drops the follow-up asked for before it", async () => {
    configureGoogleSync({ getAccessToken: async () => "token of the first account" } as unknown as GoogleSyncSources);
    const first = runGoogleSync();
    await flushAsync();
    const source = runs[0]!.sources;
    expect(await source.getAccessToken({ refresh: false })).toBe("token of the first account");
    expect(await runGoogleSync()).toBeNull(); // a follow-up is asked for
    forgetProviderTokens(); // the sign-out
    await expect(source.getAccessToken({ refresh: false })).rejects.toThrow(ACCOUNT_CHANGED_TEXT);
    runs[0]!.fail(new Error(ACCOUNT_CHANGED_TEXT));
    await expect(first).rejects.toThrow(ACCOUNT_CHANGED_TEXT);
    await flushAsync();
    expect(runs).toHaveLength(1);
  });
});

describe("a newly linked account", () => {
  it("waits for the account's own data before a run reads anything", async () => {
    const release = holdAccountData();
    const run = runGoogleSync();
    await flushAsync();
    expect(runs).toHaveLength(0);
    release();
    await flushAsync();
    expect(runs).toHaveLength(1);
    runs[0]!.finish(COUNTS);
    expect(await run).toEqual(COUNTS);
  });

  it("drops a waiting run when the account changes before its data arrives", async () => {
    const release = holdAccountData();
    const run = runGoogleSync();
    forgetProviderTokens(); // signed out, or another account linked
    release();
    expect(await run).toBeNull();
    await flushAsync();
    expect(runs).toHaveLength(0);
  });
});

describe("useGoogleSyncSchedule", () => {
  /** Each started run answers at once, so the next can start. */
  const started = async () => {
    await flushAsync();
    for (const run of runs) run.finish(null);
    await flushAsync();
    return runs.length;
  };

  it("runs 4 s after activation, then every 30 minutes, and stops when no longer active", async () => {
    const { view } = await renderHook(() => useGoogleSyncSchedule(true));
    await advance(3_999);
    expect(await started()).toBe(0);
    await advance(1);
    expect(await started()).toBe(1);
    await advance(30 * 60_000 - 4_000);
    expect(await started()).toBe(2);
    await view.rerender(null);
    await advance(60 * 60_000);
    invalidate("assignments");
    await advance(10_000);
    expect(await started()).toBe(2);
  });

  it("runs 8 s after the last change to a mirrored table, and not for other tables", async () => {
    await renderHook(() => useGoogleSyncSchedule(true));
    await advance(4_000);
    expect(await started()).toBe(1);
    invalidate("settings", "activity");
    await advance(20_000);
    expect(await started()).toBe(1);
    invalidate("assignments");
    await advance(5_000);
    invalidate("study_topics");
    await advance(7_999);
    expect(await started()).toBe(1);
    await advance(1);
    expect(await started()).toBe(2);
  });

  it("does nothing while inactive", async () => {
    await renderHook(() => useGoogleSyncSchedule(false));
    invalidate("courses");
    await advance(60 * 60_000);
    expect(await started()).toBe(0);
  });
});
