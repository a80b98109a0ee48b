import { describe, expect, it } from "vitest";
import { portEnds } from "../../test/portEnds";
import { COPY_STOPPED, fileSavesOver, serveStoreCopies, storeCopiesOver, type StoreCopy } from "./storeCopies";
import { createMemoryStore } from "./webStore";

// The database worker and the helper that stores copies, joined by a real message channel: the
// bytes are structured-cloned, or moved, as they are between two workers.

const started = portEnds();

describe("copies stored by the helper", () => {
  it("moves the bytes to the helper rather than copying them, and answers once they are stored", async () => {
    const store = createMemoryStore();
    const channel = new MessageChannel();
    serveStoreCopies(started(channel.port1), store);
    const copy = storeCopiesOver(started(channel.port2));
    const bytes = new Uint8Array([83, 81, 76, 105, 116, 101]);
    const stored = copy("db:u1:pre-update", bytes);
    // The caller's buffer went with the message: a 20 MB file is not serialised a second time.
    expect(bytes.byteLength).toBe(0);
    await stored;
    expect(store.data.get("db:u1:pre-update")).toEqual(new Uint8Array([83, 81, 76, 105, 116, 101]));
  });

  it("copies a view into a larger buffer, leaving the caller's buffer whole", async () => {
    const store = createMemoryStore();
    const channel = new MessageChannel();
    serveStoreCopies(started(channel.port1), store);
    const copy = storeCopiesOver(started(channel.port2));
    const buffer = new Uint8Array([1, 2, 3, 4, 5]);
    await copy("k", buffer.subarray(1, 3));
    expect(buffer.byteLength).toBe(5);
    expect(store.data.get("k")).toEqual(new Uint8Array([2, 3]));
  });

  it("answers the store's failure, and fails every waiting and later copy when the helper stops", async () => {
    const store = createMemoryStore();
    store.set = async () => {
      throw new Error("The quota was exceeded.");
    };
    const channel = new MessageChannel();
    serveStoreCopies(started(channel.port1), store);
    let fail: () => void = () => {};
    const copy = storeCopiesOver(started(channel.port2), (f) => (fail = f));
    await expect(copy("k", new Uint8Array([1]))).rejects.toThrow("The quota was exceeded.");

    const silent = new MessageChannel();
    const unanswered = storeCopiesOver(started(silent.port2), (f) => (fail = f));
    const waiting = unanswered("k", new Uint8Array([1]));
    fail();
    await expect(waiting).rejects.toThrow(COPY_STOPPED);
    await expect(unanswered("k", new Uint8Array([2]))).rejects.toThrow(COPY_STOPPED);
    silent.port1.close();
  });

  it.each([
    ["before the helper runs: in place, and the helper is started", "none", { helper: [], inPlace: ["db:u1"], starts: 1 }],
    ["once the helper runs: through it, the save keeping its bytes", "running", { helper: ["db:u1"], inPlace: [], starts: 0 }],
    ["when the helper stops before answering: in place after all", "stops", { helper: [], inPlace: ["db:u1"], starts: 0 }],
  ] as const)("stores a save of the open file %s", async (_case, helperState, expected) => {
    const stored = { helper: [] as string[], inPlace: [] as string[], starts: 0 };
    const bytes = new Uint8Array([1, 2, 3]);
    const helper: StoreCopy = async (key, given, options) => {
      expect(options?.keep).toBe(true);
      expect(given).toBe(bytes);
      if (helperState === "stops") throw new Error(COPY_STOPPED);
      stored.helper.push(key);
    };
    const save = fileSavesOver(
      () => (helperState === "none" ? null : helper),
      () => void stored.starts++,
      async (key, given) => {
        expect(given).toEqual(new Uint8Array([1, 2, 3]));
        stored.inPlace.push(key);
      },
    );
    await save("db:u1", bytes);
    expect(stored).toEqual(expected);
  });

  it("fails a save with the helper's store failure, without writing it again in place", async () => {
    const inPlace: string[] = [];
    const save = fileSavesOver(
      () => async () => {
        throw new Error("The quota was exceeded.");
      },
      () => {},
      async (key) => void inPlace.push(key),
    );
    await expect(save("db:u1", new Uint8Array([1]))).rejects.toThrow("The quota was exceeded.");
    expect(inPlace).toEqual([]);
  });

  it("keeps the caller's buffer whole when asked to, sending the helper a copy", async () => {
    const store = createMemoryStore();
    const channel = new MessageChannel();
    serveStoreCopies(started(channel.port1), store);
    const copy = storeCopiesOver(started(channel.port2));
    const bytes = new Uint8Array([7, 8, 9]);
    await copy("db:u1", bytes, { keep: true });
    expect(bytes).toEqual(new Uint8Array([7, 8, 9]));
    expect(store.data.get("db:u1")).toEqual(new Uint8Array([7, 8, 9]));
  });
});
