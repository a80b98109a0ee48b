// Edits whose save failed (the disk full, the database read-only) and whose editor has gone: closed,
// left for another item, unmounted. Each stays here and is saved again, later and later, until a
// save succeeds; an editor that opens the same item again takes its edit back and goes on from it.
//
// They live in the page's memory, for as long as the application is open. Not in the page's local
// storage: on the desktop that lives on the same disk as the database, so it fails when the
// database does, and an edit brought back by it after a restart could overwrite newer work saved
// since (another device, a backup restored).

/** The waits between tries: 2 s at first, doubling, then every 30 s. */
export const RETRY_FIRST_MS = 2_000;
export const RETRY_LONGEST_MS = 30_000;

/** The wait before try n + 1 after n failed ones (n ≥ 1). */
export function retryDelay(failures: number): number {
  return Math.min(RETRY_LONGEST_MS, RETRY_FIRST_MS * 2 ** Math.max(0, failures - 1));
}

interface KeptEdit {
  value: unknown;
  save: () => Promise<unknown>;
  failures: number;
  timer: ReturnType<typeof setTimeout> | null;
}

const kept = new Map<string, KeptEdit>();

function scheduleTry(key: string, entry: KeptEdit): void {
  entry.timer = setTimeout(() => {
    entry.timer = null;
    if (kept.get(key) !== entry) return;
    let started: Promise<unknown>;
    try {
      started = Promise.resolve(entry.save());
    } catch (e) {
      started = Promise.reject(e);
    }
    started.then(
      () => {
        if (kept.get(key) === entry) kept.delete(key);
      },
      () => {
        if (kept.get(key) !== entry) return;
        entry.failures += 1;
        scheduleTry(key, entry);
      },
    );
  }, retryDelay(entry.failures));
}

/**
 * Keeps an edit whose save failed once, and tries `save` again until it succeeds. A newer edit of
 * the same key replaces it: only the latest text of an item is ever written.
 */
export function keepEdit(key: string, value: unknown, save: () => Promise<unknown>): void {
  takeKeptEdit(key);
  const entry: KeptEdit = { value, save, failures: 1, timer: null };
  kept.set(key, entry);
  scheduleTry(key, entry);
}

/**
 * The kept edit of a key, which stops being retried here: the editor that takes it saves it from
 * now on. Undefined when none is kept.
 */
export function takeKeptEdit<T>(key: string): T | undefined {
  const entry = kept.get(key);
  if (!entry) return undefined;
  if (entry.timer !== null) clearTimeout(entry.timer);
  kept.delete(key);
  return entry.value as T;
}

/** How many edits wait for a save. */
export function keptEditCount(): number {
  return kept.size;
}

/** Only for tests. */
export function resetKeptEditsForTests(): void {
  for (const key of [...kept.keys()]) takeKeptEdit(key);
}
