// Edits whose save failed (the disk full, the database read-only) and whose editor has gone: closed,
// left for another item, unmounted. Each stays here and is saved again, later and later, until a
// save succeeds; an editor that opens the same item again takes its edit back and goes on from it.
//
// They live in the page's memory, for as long as the application is open. Where the edition gives
// them a store that outlives the page (the desktop's web storage, in the data folder beside its
// database: `installKeptEditStore`), every save whose write has not reached the database is also
// kept there, as the statements it wrote, until a save of the same item succeeds: another program
// holding the database (a database browser with changes pending) can outlast the program, and the
// next start writes what is kept there. A full disk fails that store as it fails the database; the
// edit is then kept in memory only, as before. The web edition gives none: its store belongs to
// whoever signs in next.

import type { Statement } from "./statements";
import { captureWrites } from "./writeCapture";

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
  /** The writes `save` makes, when they are known before it runs (an edit kept from before a restart). */
  writes?: Statement[][];
  failures: number;
  timer: ReturnType<typeof setTimeout> | null;
}

const kept = new Map<string, KeptEdit>();

/** An edit kept beyond the page: its value (for the editor that opens it again) and its writes. */
export interface StoredEdit {
  key: string;
  value: unknown;
  writes: Statement[][];
}

/** Where edits outlive the page: read once at start, written whole at every change. */
export interface KeptEditStore {
  load(): StoredEdit[];
  save(edits: StoredEdit[]): void;
}

let store: KeptEditStore | null = null;
const stored = new Map<string, StoredEdit>();
/** The latest save of each key: an older one that settles after it says nothing about the item. */
const latestSave = new Map<string, number>();
let saves = 0;
let ahead = false;

function writeStore(): void {
  try {
    store?.save([...stored.values()]);
  } catch {
    // a store that cannot take it (full, switched off): the edit is still kept in memory
  }
}

function storeEdit(edit: StoredEdit): void {
  if (!store || edit.writes.length === 0) return;
  stored.set(edit.key, edit);
  writeStore();
}

/** The item's edit no longer waits for a save: saved, or changed back to what is stored. */
export function forgetKeptEdit(key: string): void {
  if (!stored.delete(key)) return;
  writeStore();
}

/**
 * Runs one save of an item's edit: when its write does not reach the database (or, once the page is
 * closing, until it has), the edit is kept in the installed store, and the first save of the item
 * that succeeds forgets it. The writes kept are `known`, or else those `save` hands over as it starts.
 */
export function saveKeeping<T>(key: string, value: unknown, save: () => Promise<T>, known?: Statement[][]): Promise<T> {
  let captured: { result: Promise<T>; writes: Statement[][] };
  try {
    captured = captureWrites(() => Promise.resolve(save()));
  } catch (e) {
    return Promise.reject(e);
  }
  const result = captured.result;
  const writes = known ?? captured.writes;
  const id = (saves += 1);
  latestSave.set(key, id);
  const edit: StoredEdit = { key, value, writes };
  if (ahead) storeEdit(edit);
  return result.then(
    (done) => {
      if (latestSave.get(key) === id) {
        latestSave.delete(key);
        if (writes.length > 0) forgetKeptEdit(key);
      }
      return done;
    },
    (e: unknown) => {
      if (latestSave.get(key) === id) storeEdit(edit);
      throw e;
    },
  );
}

/**
 * From now on every save is kept in the store before its write is answered: the page is closing, and
 * may end before a write under way comes back.
 */
export function keepWritesAhead(): void {
  ahead = true;
}

/**
 * Installs the store that outlives the page and takes back the edits it kept: each is written again
 * at once through `run` (one call per kept write, in order), and kept and retried like any other
 * until that succeeds. An editor that opens its item meanwhile takes the value back.
 */
export function installKeptEditStore(next: KeptEditStore, run: (statements: Statement[]) => Promise<unknown>): void {
  store = next;
  let found: StoredEdit[] = [];
  try {
    found = next.load();
  } catch {
    // nothing readable is kept
  }
  for (const edit of found) {
    if (!edit || typeof edit.key !== "string" || !Array.isArray(edit.writes)) continue;
    stored.set(edit.key, edit);
    const replay = async () => {
      for (const statements of edit.writes) await run(statements);
    };
    keepEdit(edit.key, edit.value, replay, { firstWait: 0, writes: edit.writes });
  }
}

/** The store in the page's local storage, under one key. */
export function localKeptEditStore(storage: Storage, name = "quillbee.kept-edits"): KeptEditStore {
  return {
    load: () => {
      const text = storage.getItem(name);
      const parsed: unknown = text ? JSON.parse(text) : [];
      return Array.isArray(parsed) ? (parsed as StoredEdit[]) : [];
    },
    save: (edits) => (edits.length ? storage.setItem(name, JSON.stringify(edits)) : storage.removeItem(name)),
  };
}

function scheduleTry(key: string, entry: KeptEdit, wait = retryDelay(entry.failures)): void {
  entry.timer = setTimeout(() => {
    entry.timer = null;
    if (kept.get(key) !== entry) return;
    saveKeeping(key, entry.value, entry.save, entry.writes).then(
      () => {
        if (kept.get(key) === entry) kept.delete(key);
      },
      () => {
        if (kept.get(key) !== entry) return;
        entry.failures += 1;
        scheduleTry(key, entry);
      },
    );
  }, wait);
}

/**
 * Keeps an edit whose save failed once, and tries `save` again until it succeeds (the first time
 * after `firstWait` ms). A newer edit of the same key replaces it: only the latest text of an item
 * is ever written.
 */
export function keepEdit(
  key: string,
  value: unknown,
  save: () => Promise<unknown>,
  { firstWait = retryDelay(1), writes }: { firstWait?: number; writes?: Statement[][] } = {},
): void {
  takeKeptEdit(key);
  const entry: KeptEdit = { value, save, writes, failures: 1, timer: null };
  kept.set(key, entry);
  scheduleTry(key, entry, firstWait);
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

/** Only for tests: as a page that has just started, with no store installed. */
export function resetKeptEditsForTests(): void {
  for (const key of [...kept.keys()]) takeKeptEdit(key);
  store = null;
  stored.clear();
  latestSave.clear();
  ahead = false;
}
