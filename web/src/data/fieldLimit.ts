// The longest value the database keeps in one field. The desktop's database refuses a longer one
// with this sentence (its statement bounds); an editor that knows the bound refuses such an edit
// when it is made, rather than sending megabytes that can never be stored, again at every retry.

/** In UTF-8 bytes; the database counts a whole row against the same bound. */
export const LONGEST_FIELD_BYTES = 8 * 1024 * 1024;

export const FIELD_TOO_LONG_TEXT = "A value in this query is longer than 8 MB, more than Quillbee keeps in one field.";

/** Whether texts stored in one row fit the bound together (counted in UTF-8 bytes). */
export function fitsOneField(...texts: string[]): boolean {
  const units = texts.reduce((sum, t) => sum + t.length, 0);
  // A UTF-16 unit is one to three UTF-8 bytes (a surrogate pair, two units, is four): the count of
  // units settles most texts without encoding megabytes.
  if (units > LONGEST_FIELD_BYTES) return false;
  if (units * 3 <= LONGEST_FIELD_BYTES) return true;
  const encoder = new TextEncoder();
  return texts.reduce((sum, t) => sum + encoder.encode(t).length, 0) <= LONGEST_FIELD_BYTES;
}
