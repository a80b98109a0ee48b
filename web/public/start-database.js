// Runs in the web edition's app page head, before its modules have loaded: starts the database
// worker the build names in the page (its script, and its name, which says the file it opens first),
// so that its engine's load begins at once. Where the page names that file, this script reads it from
// the browser store itself, at once, and hands the bytes to the worker over a channel of their own
// (src/data/web/readHandover.ts); when the read fails or cannot start, it tells the worker, which then
// reads the file itself. The page takes the worker over when its modules run
// (src/data/web/startedWorker.ts), or stops it and starts its own when it is not the one it wants.
(function () {
  var meta = document.querySelector('meta[name="quillbee-database-worker"]');
  var url = meta && meta.getAttribute("content");
  if (!url || typeof Worker !== "function") return;
  var started = { worker: null, name: meta.getAttribute("data-name") || "", failed: false };
  try {
    started.worker = new Worker(url, { type: "module", name: started.name });
  } catch (e) {
    return;
  }
  started.worker.addEventListener("error", function () {
    started.failed = true;
  });
  window.quillbeeStartedDatabaseWorker = started;

  var key = meta.getAttribute("data-read");
  if (!key) return;
  // Settles once the bytes are on their way to the worker, or the worker was told to read them itself.
  var handed;
  started.read = new Promise(function (done) {
    handed = done;
  });
  var readFailed = function () {
    started.worker.postMessage({ readFailed: true });
    handed();
  };
  try {
    var channel = new MessageChannel();
    // What the worker is sent on the channel, once: the value, or that the read failed (it then reads
    // the file itself and says what went wrong).
    var given = false;
    var give = function (value, ok) {
      if (given) return;
      given = true;
      try {
        // Bytes that are a whole buffer move to the worker without a copy.
        var whole = ok && value instanceof Uint8Array && value.byteOffset === 0 && value.byteLength === value.buffer.byteLength;
        channel.port1.postMessage(ok ? { ok: true, value: value } : { ok: false }, whole ? [value.buffer] : []);
      } catch (e) {
        channel.port1.postMessage({ ok: false });
      }
      handed();
    };
    // The browser store as src/data/web/webStore.ts keeps it.
    var opening = indexedDB.open("quillbee", 1);
    opening.onupgradeneeded = function () {
      if (!opening.result.objectStoreNames.contains("kv")) opening.result.createObjectStore("kv");
    };
    opening.onerror = readFailed;
    opening.onsuccess = function () {
      var db = opening.result;
      try {
        var tx = db.transaction("kv", "readonly");
        var request = tx.objectStore("kv").get(key);
        // A read's value is final at its success: the transaction's end would only come later.
        request.onsuccess = function () {
          // Taking the value in can fail on its own (give itself never throws).
          try {
            give(request.result, true);
          } catch (e) {
            give(null, false);
          }
          db.close();
        };
        tx.onerror = tx.onabort = function () {
          give(null, false);
          db.close();
        };
      } catch (e) {
        give(null, false);
        db.close();
      }
    };
    started.worker.postMessage({ readPort: channel.port2 }, [channel.port2]);
  } catch (e) {
    readFailed();
  }
})();
