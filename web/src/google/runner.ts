// The mirror's single-flight run and its schedule. The account wires in where tokens and study data
// come from once (`configureGoogleSync`); until then a run has nothing to reach Google with.
import { useEffect, useSyncExternalStore } from "react";
import { accountDataSettled } from "../cloud/accountData";
import { providerTokenEpoch } from "../cloud/connections";
import { onTablesChanged } from "../data";
import { createGoogleApi, type GoogleApi } from "./googleApi";
import { syncGoogleCalendar, type GoogleSyncSources, type SyncCounts } from "./syncRun";

export const FIRST_RUN_DELAY_MS = 4_000;
export const RUN_EVERY_MS = 30 * 60_000;
export const AFTER_CHANGE_DELAY_MS = 8_000;
/** The tables whose changes can change what Google should show. */
export const MIRRORED_TABLES: readonly string[] = ["assignments", "events", "study_sessions", "study_topics", "courses"];
export const ACCOUNT_CHANGED_TEXT = "The account changed during the calendar sync; it stopped.";

let sources: GoogleSyncSources | null = null;
let running = false;
let again = false;
const listeners = new Set<() => void>();

export function configureGoogleSync(next: GoogleSyncSources | null): void {
  sources = next;
}

/** A client over the configured sources for work outside a run (removing the calendars); null before. */
export function configuredGoogleApi(): GoogleApi | null {
  return sources ? createGoogleApi(sources) : null;
}

function setRunning(value: boolean): void {
  running = value;
  for (const listener of [...listeners]) listener();
}

/**
 * Runs the mirror unless a run is under way; a request during a run asks for exactly one more run
 * after it (whose result nobody waits for) and answers null, as does a run with nothing configured.
 * A run first waits until the database holds the signed-in account's own data: before a newly
 * linked account's first sync, its study blocks would be another account's.
 */
export async function runGoogleSync(): Promise<SyncCounts | null> {
  if (running) {
    again = true;
    return null;
  }
  if (!sources) return null;
  const epoch = providerTokenEpoch();
  await accountDataSettled();
  // the account changed while the run waited: it was asked for by the one before
  if (providerTokenEpoch() !== epoch) return null;
  if (running) {
    again = true;
    return null;
  }
  const given = sources;
  if (!given) return null;
  setRunning(true);
  // A run belongs to the account it started under: once that account is signed out (or another
  // signs in) it asks for no token any more, so nothing reaches another student's calendar.
  const bound: GoogleSyncSources = {
    ...given,
    getAccessToken: async (options) => {
      if (providerTokenEpoch() !== epoch) throw new Error(ACCOUNT_CHANGED_TEXT);
      return given.getAccessToken(options);
    },
  };
  try {
    return await syncGoogleCalendar(bound);
  } finally {
    setRunning(false);
    // a follow-up asked for under the previous account is not run for the next one
    if (providerTokenEpoch() !== epoch) again = false;
    if (again) {
      again = false;
      void runGoogleSync().catch(() => undefined);
    }
  }
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

export function useGoogleSyncRunning(): boolean {
  return useSyncExternalStore(subscribe, () => running, () => running);
}

/**
 * While active (signed in to the account with syncing on): a run 4 s after activation, one every
 * 30 min, and one 8 s after the last change to a mirrored table, so a burst of edits costs one run.
 * Failures are left to Settings, which shows the run's last error.
 */
export function useGoogleSyncSchedule(active: boolean): void {
  useEffect(() => {
    if (!active) return;
    const run = () => void runGoogleSync().catch(() => undefined);
    let afterChange: ReturnType<typeof setTimeout> | null = null;
    const first = setTimeout(run, FIRST_RUN_DELAY_MS);
    const every = setInterval(run, RUN_EVERY_MS);
    const stopListening = onTablesChanged((keys) => {
      if (!keys.some((k) => MIRRORED_TABLES.includes(k))) return;
      if (afterChange !== null) clearTimeout(afterChange);
      afterChange = setTimeout(run, AFTER_CHANGE_DELAY_MS);
    });
    return () => {
      clearTimeout(first);
      clearInterval(every);
      if (afterChange !== null) clearTimeout(afterChange);
      stopListening();
    };
  }, [active]);
}

/** Only for tests: no sources, no run under way. */
export function resetGoogleSyncForTests(): void {
  sources = null;
  running = false;
  again = false;
}
