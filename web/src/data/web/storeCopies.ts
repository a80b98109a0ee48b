// Storing a file's bytes from a thread of its own. A write to the browser store serialises its value
// on the calling thread before anything else runs there: for a 20 MB file that holds the database
// worker for a sixth of a second, just when the page is waiting for its first answers (the save of
// the onboarding's last step is on its way when a student opens the first page after it). The copy
// of an older file is stored by a helper worker instead, which takes the bytes over (they move to it
// whole, without being copied) and answers once they are stored; so are the saves of the open file,
// once the helper runs.

import { decodeFailure, encodeFailure, type ChannelEnd, type Failure } from "./databaseChannel";
import type { KeyValueStore } from "./webStore";

export const COPY_STOPPED = "The copy of your data could not be stored. Reload the page.";

export type CopyRequest = { id: number; key: string; bytes: Uint8Array };
export type CopyAnswer = { id: number; failure?: Failure };

/**
 * Stores the bytes under the key; it may take them over, so the caller must not use them after
 * (unless it asks to `keep` them, where the store can).
 */
export type StoreCopy = (key: string, bytes: Uint8Array, options?: { keep?: boolean }) => Promise<void>;

/** Whether the bytes are the whole of their buffer, which can then move to another thread as it is. */
export function ownsBuffer(bytes: Uint8Array): boolean {
  return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength && bytes.buffer instanceof ArrayBuffer;
}

/** The helper's side: stores what it is sent and answers each request when its write has completed. */
export function serveStoreCopies(end: ChannelEnd, store: KeyValueStore): void {
  end.addEventListener("message", (event: MessageEvent) => {
    const { id, key, bytes } = event.data as CopyRequest;
    store.set(key, bytes).then(
      () => end.postMessage({ id } satisfies CopyAnswer),
      (e: unknown) => end.postMessage({ id, failure: encodeFailure(e) } satisfies CopyAnswer),
    );
  });
}

/**
 * The database worker's side over a channel to the helper. `watchFailure` hears of a helper that
 * failed to load or died: every copy still waiting then fails.
 */
export function storeCopiesOver(end: ChannelEnd, watchFailure?: (fail: () => void) => void): StoreCopy {
  const pending = new Map<number, { resolve: () => void; reject: (e: unknown) => void }>();
  let nextId = 1;
  let broken = false;
  end.addEventListener("message", (event: MessageEvent) => {
    const { id, failure } = event.data as CopyAnswer;
    const waiting = pending.get(id);
    if (!waiting) return;
    pending.delete(id);
    if (failure) waiting.reject(decodeFailure(failure));
    else waiting.resolve();
  });
  watchFailure?.(() => {
    broken = true;
    for (const waiting of pending.values()) waiting.reject(new Error(COPY_STOPPED));
    pending.clear();
  });
  return (key, bytes, options) => {
    if (broken) return Promise.reject(new Error(COPY_STOPPED));
    const id = nextId++;
    const move = ownsBuffer(bytes) && !options?.keep;
    return new Promise<void>((resolve, reject) => {
      pending.set(id, { resolve, reject });
      end.postMessage({ id, key, bytes } satisfies CopyRequest, move ? [bytes.buffer as ArrayBuffer] : []);
    });
  };
}

/**
 * The saves of an open file: through the helper once it runs (`running`), otherwise stored in
 * place while `start` starts it for the next ones, so that no save waits for a worker to start.
 * The helper gets a copy of the bytes (a plain copy of memory, a small part of what the store's
 * own serialisation costs) and the save keeps its own: a helper that stops before the write has
 * landed costs the save nothing, as the bytes are then stored in place. A failure of the store
 * itself is the save's failure, as it would be in place.
 */
export function fileSavesOver(running: () => StoreCopy | null, start: () => void, inPlace: StoreCopy): StoreCopy {
  return async (key, bytes) => {
    const helper = running();
    if (!helper) {
      start();
      return inPlace(key, bytes);
    }
    try {
      await helper(key, bytes, { keep: true });
    } catch (e) {
      if (!(e instanceof Error && e.message === COPY_STOPPED)) throw e;
      await inPlace(key, bytes);
    }
  };
}
