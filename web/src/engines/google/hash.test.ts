import { describe, expect, it } from "vitest";
import { canonicalJson, eventIdFor, stableHash } from "./hash";

describe("stableHash", () => {
  // FNV-1a 32 over the UTF-16 code units of the canonical text, computed apart from this module.
  it.each([
    ["", "ffcaaa85"], // the text `""`
    [{}, "5465b825"],
    [{ b: [1, undefined], a: 1, c: undefined }, "9847f155"], // {"a":1,"b":[1,null]}
    ["🐾", "784834a0"], // two code units, each XORed in whole
  ])("%j → %s", (value, hash) => {
    expect(stableHash(value)).toBe(hash);
  });

  it("does not depend on key order, and does on every value", () => {
    expect(stableHash({ x: { p: 1, q: [2, 3] }, y: "z" })).toBe(stableHash({ y: "z", x: { q: [2, 3], p: 1 } }));
    expect(stableHash({ x: [2, 3] })).not.toBe(stableHash({ x: [3, 2] }));
    expect(canonicalJson({ b: 1, a: { d: null, c: "é" } })).toBe('{"a":{"c":"é","d":null},"b":1}');
  });
});

describe("eventIdFor", () => {
  it("is qb and 40 hex digits of SHA-256 over calendar id, line feed and key", async () => {
    // python: "qb" + hashlib.sha256(b"cal@example\na:1").hexdigest()[:40]
    expect(await eventIdFor("cal@example", "a:1")).toBe("qb723b97d6abab71abcc6009677997d45fcd0a3ce3");
  });

  it("is always 42 characters of Google's base32hex alphabet, and differs per calendar", async () => {
    const ids = await Promise.all(["a:1", "plan:2026-10-14", "s:99", "é ✓"].map((key) => eventIdFor("c1@group.calendar.google.com", key)));
    for (const id of ids) expect(id).toMatch(/^[0-9a-v]{42}$/);
    expect(await eventIdFor("other", "a:1")).not.toBe(await eventIdFor("cal@example", "a:1"));
  });
});
