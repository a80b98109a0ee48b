// Runs in the web edition's app page head, before its modules have loaded: starts the database
// worker the build names in the page (its script and its name, which says the file it reads first),
// so that the read of the stored data and the engine's load begin at once. The page takes the worker
// over when its modules run (src/data/web/startedWorker.ts), or starts its own when this one is not
// the one it wants.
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
})();
