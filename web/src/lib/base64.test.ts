import { describe, expect, it } from "vitest";
import { BASE64_CHUNK, bytesToBase64 } from "./base64";

describe("bytesToBase64", () => {
  it.each([
    [[], ""],
    [[0x25, 0x50, 0x44, 0x46], "JVBERg=="],
    [[0xff, 0x00, 0x80], "/wCA"],
  ])("%j → %s", (bytes, text) => {
    expect(bytesToBase64(new Uint8Array(bytes))).toBe(text);
  });

  it("agrees with a byte-at-a-time encoding across slice boundaries", () => {
    const bytes = new Uint8Array(BASE64_CHUNK * 2 + 7).map((_, i) => (i * 31) % 256);
    expect(bytesToBase64(bytes)).toBe(btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join("")));
  });
});
