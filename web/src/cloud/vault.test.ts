import { describe, expect, it, vi } from "vitest";
import type { DbAdapter } from "../data/db";
import { nativeVault, notifyOnWrite, onDesktopWrite, RefusedFileError } from "./vault";

describe("notifyOnWrite", () => {
  it("passes the transaction after a safety backup on, and announces it; none where the adapter makes none", async () => {
    const backedUp = vi.fn(async () => []);
    const base: DbAdapter = { kind: "desktop", select: async () => [], execute: async () => ({ changes: 0, lastInsertId: 0 }), transaction: async () => [] };
    expect(notifyOnWrite(base).transactionAfterBackup).toBeUndefined();
    const heard = vi.fn();
    const stop = onDesktopWrite(heard);
    await notifyOnWrite({ ...base, transactionAfterBackup: backedUp }).transactionAfterBackup!([{ sql: "DELETE FROM notes" }], "pre-delete");
    stop();
    expect(backedUp).toHaveBeenCalledWith([{ sql: "DELETE FROM notes" }], "pre-delete");
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

describe("nativeVault", () => {
  it.each([
    ["a refusal of the file itself", "The synced copy was rejected: The file is damaged.", true],
    ["a refusal for what the file holds", "The synced copy was rejected: This database was not created by Quillbee.", true],
    ["a safety backup that failed", "Sync paused: could not back up this computer’s data first (No space left on device). Nothing has been changed.", false],
    ["a failed write", "Could not write synced data: No space left on device", false],
  ])("hands the gzip stream to sync_replace as it is, and tells %s apart", async (_name, text, refused) => {
    const calls: [string, unknown][] = [];
    const packed = new Uint8Array([0x1f, 0x8b, 8, 0]);
    const vault = nativeVault(async <T,>(cmd: string, args?: unknown) => {
      calls.push([cmd, args]);
      // the command channel rejects with the failure's text alone
      throw text;
      return null as T;
    });
    const failure = await vault.replaceGzip!(packed).then(
      () => null,
      (e: unknown) => e,
    );
    expect(calls).toEqual([["sync_replace", packed]]);
    expect(failure instanceof Error ? failure.message : failure).toBe(text);
    expect(failure instanceof RefusedFileError).toBe(refused);
  });
});
