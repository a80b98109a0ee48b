// What was last sent to Google is remembered as a short hash, so an unchanged item costs no request;
// the event id is derived from the calendar and the item, so a lost bookkeeping row never makes a
// second copy of an event.

/** JSON with object keys in sorted order and undefined members left out: equal values, equal text. */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map((v) => (v === undefined ? "null" : canonicalJson(v))).join(",")}]`;
  if (value !== null && typeof value === "object") {
    const record = value as Record<string, unknown>;
    const members = Object.keys(record)
      .filter((k) => record[k] !== undefined)
      .sort()
      .map((k) => `${JSON.stringify(k)}:${canonicalJson(record[k])}`);
    return `{${members.join(",")}}`;
  }
  return JSON.stringify(value) ?? "null";
}

const FNV_OFFSET = 2166136261;
const FNV_PRIME = 16777619;

/** FNV-1a (32 bits) over the UTF-16 code units of the canonical JSON: 8 lower-case hex digits. */
export function stableHash(value: unknown): string {
  const text = canonicalJson(value);
  let h = FNV_OFFSET;
  for (let i = 0; i < text.length; i += 1) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, FNV_PRIME) >>> 0;
  }
  return h.toString(16).padStart(8, "0");
}

/**
 * "qb" and the first 40 hex digits of SHA-256 over calendarId + "\n" + key: 42 characters, all of
 * them in the base32hex alphabet (0-9, a-v) that Google requires of event ids.
 */
export async function eventIdFor(calendarId: string, key: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(`${calendarId}\n${key}`));
  const hex = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
  return `qb${hex.slice(0, 40)}`;
}
