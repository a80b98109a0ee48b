import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { IDBFactory } from "fake-indexeddb";
import { readFromHead } from "./readHandover";
import { headReadHandedOver, STARTED_WORKER_GLOBAL, takeStartedWorker, type StartedWorker } from "./startedWorker";
import { createWebStore } from "./webStore";

// The plain script the web edition's app page runs in its head.
const START_SCRIPT = readFileSync(join(import.meta.dirname, "../../../public/start-database.js"), "utf8");

/** A worker that notes how it was made, what it was sent and whether it was stopped. */
class FakeWorker extends EventTarget {
  static made: FakeWorker[] = [];
  terminated = false;
  sent: { message: unknown; transfer: Transferable[] }[] = [];
  postMessage(message: unknown, transfer: Transferable[] = []) {
    this.sent.push({ message, transfer });
  }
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
    const s = scope({ name: "quillbee-database-fed db:local" });
    const worker = s[STARTED_WORKER_GLOBAL]!.worker;
    expect(takeStartedWorker("db:local", s)).toBe(worker);
    expect(takeStartedWorker("db:local", s)).toBeNull();
    expect((worker as unknown as FakeWorker).terminated).toBe(false);
  });

  it.each([
    ["one that opens another file first", { name: "quillbee-database-fed db:local" }, null],
    ["a worker whose script failed", { name: "quillbee-database", failed: true }, null],
  ])("is stopped, and the page starts its own, when it is %s", (_, started, wanted) => {
    const s = scope(started);
    const worker = s[STARTED_WORKER_GLOBAL]!.worker as unknown as FakeWorker;
    expect(takeStartedWorker(wanted, s)).toBeNull();
    expect(worker.terminated).toBe(true);
    expect(s[STARTED_WORKER_GLOBAL]).toBeNull();
  });

  it("is none when the head started nothing, and then nothing waits for a read of the head's", () => {
    expect(takeStartedWorker(null, scope(null))).toBeNull();
    expect(headReadHandedOver(scope(null))).toBeNull();
  });

  it("is started by the head's script with the script and name the page's meta gives, and notes a failure", () => {
    vi.stubGlobal("Worker", FakeWorker);
    document.head.innerHTML = '<meta name="quillbee-database-worker" content="/assets/databaseWorkerEntry-x.js" data-name="quillbee-database">';
    new Function(START_SCRIPT)();
    expect(FakeWorker.made.map((w) => [w.url, w.options])).toEqual([["/assets/databaseWorkerEntry-x.js", { type: "module", name: "quillbee-database" }]]);
    const started = (window as unknown as Record<string, StartedWorker | undefined>)[STARTED_WORKER_GLOBAL];
    expect(started?.failed).toBe(false);
    const [worker] = FakeWorker.made;
    worker?.dispatchEvent(new Event("error"));
    expect(takeStartedWorker(null, window as never)).toBeNull();
    expect(worker?.terminated).toBe(true);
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

describe("the first file, read by the page's head for the database worker", () => {
  const META = '<meta name="quillbee-database-worker" content="/w.js" data-name="quillbee-database-fed db:local" data-read="db:local">';

  /** Runs the head's script over the given browser store and hands what the worker was sent to its side. */
  async function readThroughHead(indexedDB: unknown) {
    vi.stubGlobal("Worker", FakeWorker);
    vi.stubGlobal("indexedDB", indexedDB);
    document.head.innerHTML = META;
    new Function(START_SCRIPT)();
    // The page's own long work waits until the head has handed the file over (or given up).
    const handedOver = headReadHandedOver(window as never);
    expect(handedOver).not.toBeNull();
    await handedOver;
    const [worker] = FakeWorker.made;
    const readOwn = vi.fn(async () => "read by the worker");
    const head = readFromHead(readOwn);
    // What the head sends arrives before anything of the page.
    for (const { message } of worker?.sent ?? []) expect(head.notice(message)).toBe(true);
    expect(head.notice({ id: 1, request: { op: "open", key: "db:local" } })).toBe(false);
    return { value: await head.value, readOwn };
  }

  it("hands the worker the stored bytes, and the worker reads nothing itself", async () => {
    const factory = new IDBFactory();
    await createWebStore(() => factory).set("db:local", new Uint8Array([83, 81, 76]));
    const { value, readOwn } = await readThroughHead(factory);
    expect(value).toEqual(new Uint8Array([83, 81, 76]));
    expect(readOwn).not.toHaveBeenCalled();
  });

  it("hands over nothing for a browser without stored data", async () => {
    const { value, readOwn } = await readThroughHead(new IDBFactory());
    expect(value).toBeUndefined();
    expect(readOwn).not.toHaveBeenCalled();
  });

  it("lets the worker read the file itself where the head cannot", async () => {
    const broken = {
      open() {
        throw new Error("This browser can’t store data.");
      },
    };
    const { value, readOwn } = await readThroughHead(broken);
    expect(value).toBe("read by the worker");
    expect(readOwn).toHaveBeenCalledOnce();
  });
});
