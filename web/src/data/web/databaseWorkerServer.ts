// What the database worker runs once its script has started the first read and the engine's load:
// the server over the browser store, and the helper worker that stores copies of older files and
// the saves of the open ones.

import copyWorkerUrl from "virtual:store-copy-worker-url";
import type { ChannelEnd } from "./databaseChannel";
import { serveDatabases, type EarlyRead } from "./databaseServer";
import { fileSavesOver, storeCopiesOver, type StoreCopy } from "./storeCopies";
import { webStore } from "./webStore";

/**
 * Writes stored by a helper worker of this one: the copies of older files, which start it on first
 * use, and the saves of the open file (./storeCopies, `fileSavesOver`). Both are stored in place
 * where a worker cannot start workers of its own.
 */
function writesInHelper(): { copy: StoreCopy; save: StoreCopy } {
  let helper: StoreCopy | null = null;
  const inPlace: StoreCopy = (key, bytes) => webStore.set(key, bytes);
  const start = (): StoreCopy => {
    if (helper) return helper;
    let worker: Worker;
    try {
      worker = new Worker(copyWorkerUrl, { type: "module", name: "quillbee-store-copy" });
    } catch {
      return (helper = inPlace);
    }
    return (helper = storeCopiesOver(worker, (fail) => {
      worker.addEventListener("error", () => fail());
      worker.addEventListener("messageerror", () => fail());
    }));
  };
  return {
    copy: (key, bytes) => start()(key, bytes),
    save: fileSavesOver(() => helper, () => void start(), inPlace),
  };
}

export function startServer(end: ChannelEnd, early: EarlyRead | null): void {
  const writes = typeof Worker === "undefined" ? null : writesInHelper();
  serveDatabases(end, { early, storeCopy: writes?.copy, storeFile: writes?.save });
}
