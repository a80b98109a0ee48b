import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { STARTED_WORKER_GLOBAL, takeStartedWorker, type StartedWorker } from "./startedWorker";

// The plain script the web edition's app page runs in its head.
const START_SCRIPT = readFileSync(join(import.meta.dirname, "../../../public/start-database.js"), "utf8");

/** A worker that notes how it was made and whether it was stopped. */
class FakeWorker extends EventTarget {
  static made: FakeWorker[] = [];
  terminated = false;
  constructor(
    readonly url: string,
    readonly options: WorkerOptions,
  ) {
    super();
    FakeWorker.made.push(this);
  }
  terminate() {
    this.terminated = true;
  }
}

const scope = (started: Partial<StartedWorker> | null) => ({
  [STARTED_WORKER_GLOBAL]: started && ({ worker: new FakeWorker("/w.js", {}), name: "n", failed: false, ...started } as StartedWorker),
});

afterEach(() => {
  FakeWorker.made = [];
  document.head.innerHTML = "";
  delete (window as unknown as Record<string, unknown>)[STARTED_WORKER_GLOBAL];
  vi.unstubAllGlobals();
});

describe("the database worker started in the page's head", () => {
  it("is taken over once when it has the name the page wants and has not failed", () => {
    const s = scope({ name: "quillbee-database db:local" });
    const worker = s[STARTED_WORKER_GLOBAL]!.worker;
    expect(takeStartedWorker("quillbee-database db:local", s)).toBe(worker);
    expect(takeStartedWorker("quillbee-database db:local", s)).toBeNull();
    expect((worker as unknown as FakeWorker).terminated).toBe(false);
  });

  it.each([
    ["another file's reader", { name: "quillbee-database db:local" }, "quillbee-database"],
    ["a worker whose script failed", { name: "quillbee-database", failed: true }, "quillbee-database"],
  ])("is stopped, and the page starts its own, when it is %s", (_, started, wanted) => {
    const s = scope(started);
    const worker = s[STARTED_WORKER_GLOBAL]!.worker as unknown as FakeWorker;
    expect(takeStartedWorker(wanted, s)).toBeNull();
    expect(worker.terminated).toBe(true);
    expect(s[STARTED_WORKER_GLOBAL]).toBeNull();
  });

  it("is none when the head started nothing", () => {
    expect(takeStartedWorker("quillbee-database", scope(null))).toBeNull();
  });

  it("is started by the head's script with the script and name the page's meta gives, and notes a failure", () => {
    vi.stubGlobal("Worker", FakeWorker);
    document.head.innerHTML = '<meta name="quillbee-database-worker" content="/assets/databaseWorkerEntry-x.js" data-name="quillbee-database db:local">';
    new Function(START_SCRIPT)();
    expect(FakeWorker.made.map((w) => [w.url, w.options])).toEqual([["/assets/databaseWorkerEntry-x.js", { type: "module", name: "quillbee-database db:local" }]]);
    const started = (window as unknown as Record<string, StartedWorker>)[STARTED_WORKER_GLOBAL];
    expect(started.failed).toBe(false);
    FakeWorker.made[0].dispatchEvent(new Event("error"));
    expect(takeStartedWorker("quillbee-database db:local", window as never)).toBeNull();
    expect(FakeWorker.made[0].terminated).toBe(true);
  });

  it("is not started on a page without the meta (the desktop window) or where workers cannot start", () => {
    vi.stubGlobal("Worker", FakeWorker);
    new Function(START_SCRIPT)();
    document.head.innerHTML = '<meta name="quillbee-database-worker" content="/w.js" data-name="quillbee-database">';
    vi.stubGlobal("Worker", function () {
      throw new Error("no workers here");
    });
    new Function(START_SCRIPT)();
    expect(FakeWorker.made).toEqual([]);
    expect((window as unknown as Record<string, unknown>)[STARTED_WORKER_GLOBAL]).toBeUndefined();
  });
});
