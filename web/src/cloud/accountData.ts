// Whether the database holds the signed-in account's own data yet. On the desktop one database
// serves whoever signs in: when another account links to it, what it holds is the previous
// account's until the new account's first sync has put the account's own data there (or made this
// computer's data the account's). Work that carries the data to the account's services (the Google
// Calendar mirror) waits for that.

import type { SyncStatus } from "./sync";

let held: { settled: Promise<void>; release: () => void } | null = null;

/**
 * Marks the data as not the account's until the answered release is called. A hold taken while
 * another is open releases that one: its waiters go on and find the account changed.
 */
export function holdAccountData(): () => void {
  held?.release();
  let release = () => {};
  const settled = new Promise<void>((done) => (release = done));
  const hold = {
    settled,
    release: () => {
      if (held === hold) held = null;
      release();
    },
  };
  held = hold;
  return hold.release;
}

/** Settles once the database holds the signed-in account's own data (at once when nothing is held). */
export function accountDataSettled(): Promise<void> {
  return held?.settled ?? Promise.resolve();
}

/**
 * Calls `done` once after the engine's first run that ends normally (a run that begins and ends
 * idle); answers the function that stops waiting.
 */
export function afterFirstCompletedRun(engine: { subscribe(listener: (status: SyncStatus) => void): () => void }, done: () => void): () => void {
  let ran = false;
  let finished = false;
  let stop: (() => void) | null = null;
  const listener = (status: SyncStatus) => {
    if (finished) return;
    if (status.state === "syncing") ran = true;
    else if (ran && status.state === "idle") {
      finished = true;
      stop?.();
      done();
    }
  };
  stop = engine.subscribe(listener);
  return () => {
    finished = true;
    stop?.();
  };
}

/** Only for tests: nothing held. */
export function resetAccountDataForTests(): void {
  held?.release();
  held = null;
}
