// Storing a file's bytes from a thread of its own. A write to the browser store serialises its value
// on the calling thread before anything else runs there: for a 20 MB file that holds the database
// worker for a sixth of a second, just when the page is waiting for its first answers. The copy of
// an older file is stored by a helper worker instead, which takes the bytes over (they move to it
// whole, without being copied) and answers once they are stored.

import { decodeFailure, encodeFailure, type ChannelEnd, type Failure } from "./databaseChannel";
import type { KeyValueStore } from "./webStore";

export const COPY_STOPPED = "The copy of your data could not be stored. Reload the page.";

export type CopyRequest = { id: number; key: string; bytes: Uint8Array };
export type CopyAnswer = { id: number; failure?: Failure };

/** Stores the bytes under the key; it may take them over, so the caller must not use them after. */
export type StoreCopy = (key: string, bytes: Uint8Array) => Promise<void>;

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
  return (key, bytes) => {
    if (broken) return Promise.reject(new Error(COPY_STOPPED));
    const id = nextId++;
    return new Promise<void>((resolve, reject) => {
      pending.set(id, { resolve, reject });
      end.postMessage({ id, key, bytes } satisfies CopyRequest, ownsBuffer(bytes) ? [bytes.buffer as ArrayBuffer] : []);
    });
  };
}
