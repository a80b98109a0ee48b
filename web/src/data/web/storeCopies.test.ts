import { describe, expect, it } from "vitest";
import { portEnds } from "../../test/portEnds";
import { COPY_STOPPED, serveStoreCopies, storeCopiesOver } from "./storeCopies";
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
});
