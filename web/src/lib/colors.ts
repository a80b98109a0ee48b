// Colours from stored data on their way into styles. Synced and imported data can hold any text,
// and a style value such as `url(…)` would make the page fetch an address; the interface itself
// writes only "#" and six hex digits (the course palette and the accent swatches).

const WRITTEN_COLOR = /^#[0-9a-f]{6}$/i;

/** `value` when it is a colour in the form the interface writes, else `fallback`. */
export function styleColor(value: unknown, fallback: string): string {
  return typeof value === "string" && WRITTEN_COLOR.test(value) ? value : fallback;
}
