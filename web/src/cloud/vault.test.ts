import { describe, expect, it } from "vitest";
import { nativeVault, RefusedFileError } from "./vault";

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
