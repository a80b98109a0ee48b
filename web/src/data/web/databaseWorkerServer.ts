// What the database worker runs once its script has started the first read and the engine's load:
// the server over the browser store, and the helper worker that stores copies of older files.

import copyWorkerUrl from "virtual:store-copy-worker-url";
import type { ChannelEnd } from "./databaseChannel";
import { serveDatabases, type EarlyRead } from "./databaseServer";
import { storeCopiesOver, type StoreCopy } from "./storeCopies";
import { webStore } from "./webStore";

/**
 * Copies stored by a helper worker of this one, started on first use; in place where a worker
 * cannot start workers of its own.
 */
function copiesInHelper(): StoreCopy {
  let copies: StoreCopy | null = null;
  return (key, bytes) => {
    if (!copies) {
      let helper: Worker;
      try {
        helper = new Worker(copyWorkerUrl, { type: "module", name: "quillbee-store-copy" });
      } catch {
        copies = (copyKey, file) => webStore.set(copyKey, file);
        return copies(key, bytes);
      }
      copies = storeCopiesOver(helper, (fail) => {
        helper.addEventListener("error", () => fail());
        helper.addEventListener("messageerror", () => fail());
      });
    }
    return copies(key, bytes);
  };
}

export function startServer(end: ChannelEnd, early: EarlyRead | null): void {
  serveDatabases(end, { early, storeCopy: typeof Worker === "undefined" ? undefined : copiesInHelper() });
}
