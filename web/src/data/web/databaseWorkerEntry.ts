// The database worker's script: the engine and the browser store, answering the page. The read of
// the file the page opens first starts at once (its key comes with the worker's name), and then the
// engine starts loading: the page asks within moments, and the answer waits on both.

import copyWorkerUrl from "virtual:store-copy-worker-url";
import { readAheadOf, type ChannelEnd } from "./databaseChannel";
import { serveDatabases } from "./databaseServer";
import { sqliteEngine } from "./sqliteEngine";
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

serveDatabases(self as unknown as ChannelEnd, {
  readAhead: readAheadOf(self.name),
  storeCopy: typeof Worker === "undefined" ? undefined : copiesInHelper(),
});
sqliteEngine().catch(() => undefined);
