import { gzipSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { DAMAGED_FILE_TEXT, gunzipIfNeeded, gzipBytes, MAX_UNPACKED_BYTES, tooLargeText } from "./gzip";

// Sizes around the streams' own chunking: empty, small, and several output chunks.
const cases: Array<[string, number]> = [
  ["empty", 0],
  ["one byte", 1],
  ["a page", 4096],
  ["many chunks", 3 * 1024 * 1024 + 17],
];

function sample(size: number): Uint8Array {
  const out = new Uint8Array(size);
  let x = 2463534242;
  for (let i = 0; i < size; i += 1) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    out[i] = i % 3 === 0 ? x & 0xff : 0x41 + (i % 7);
  }
  return out;
}

describe("gzipBytes and gunzipIfNeeded", () => {
  it.each(cases)("give back exactly the bytes: %s", async (_name, size) => {
    const bytes = sample(size);
    const gz = await gzipBytes(bytes);
    expect(Array.from(gz.subarray(0, 2))).toEqual([0x1f, 0x8b]);
    const back = await gunzipIfNeeded(gz, "u/db/00000001-x.sqlite.gz");
    expect(back.byteLength).toBe(size);
    expect(Buffer.from(back).equals(Buffer.from(bytes))).toBe(true);
  });

  it("reads what any gzip wrote, and leaves a path without .gz alone", async () => {
    const bytes = sample(200_000);
    const back = await gunzipIfNeeded(new Uint8Array(gzipSync(bytes, { level: 1 })), "u/db/1.sqlite.gz");
    expect(Buffer.from(back).equals(Buffer.from(bytes))).toBe(true);
    expect(await gunzipIfNeeded(bytes, "u/db/1.sqlite")).toBe(bytes);
  });

  it("fails on a damaged file instead of hanging", async () => {
    const gz = await gzipBytes(sample(100_000));
    const damaged = gz.slice(0, gz.byteLength >> 1);
    await expect(gunzipIfNeeded(damaged, "u/db/1.sqlite.gz")).rejects.toBeTruthy();
    await expect(gunzipIfNeeded(sample(1000), "u/db/1.sqlite.gz")).rejects.toBeTruthy();
  });

  it.each([
    ["cut short", (gz: Uint8Array) => gz.slice(0, gz.byteLength >> 1)],
    ["that is not gzip", () => sample(1000)],
    ["with a damaged header", (gz: Uint8Array) => Uint8Array.from(gz, (b, i) => (i === 2 ? 0x00 : b))],
  ])("calls a file %s damaged in a sentence, not in the decompressor's words", async (_name, spoil) => {
    const gz = await gzipBytes(sample(100_000));
    await expect(gunzipIfNeeded(spoil(gz), "u/db/1.sqlite.gz")).rejects.toMatchObject({ message: DAMAGED_FILE_TEXT });
  });

  it("stops unpacking at the limit: a small file of zeros that would unpack to far more is refused", async () => {
    const limit = 1024 * 1024;
    const bomb = new Uint8Array(gzipSync(new Uint8Array(16 * limit)));
    expect(bomb.byteLength).toBeLessThan(limit / 4);
    await expect(gunzipIfNeeded(bomb, "u/db/1.sqlite.gz", limit)).rejects.toMatchObject({ message: "The file unpacks to more than 1 MB, too large to open." });
    // exactly at the limit is still fine
    const fits = new Uint8Array(gzipSync(new Uint8Array(limit)));
    expect((await gunzipIfNeeded(fits, "u/db/1.sqlite.gz", limit)).byteLength).toBe(limit);
  });

  it("caps a version by default far below a page's memory", () => {
    expect(MAX_UNPACKED_BYTES).toBe(512 * 1024 * 1024);
    expect(tooLargeText(MAX_UNPACKED_BYTES)).toBe("The file unpacks to more than 512 MB, too large to open.");
  });
});
