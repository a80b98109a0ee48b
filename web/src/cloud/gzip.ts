// Whole database files travel gzip-compressed when the browser can compress; a file is gunzipped on
// the way back only when its storage path says it was compressed.

export const DAMAGED_FILE_TEXT = "The file is damaged.";

/**
 * The most a downloaded version may unpack to. A student's database is a few megabytes (material
 * files are stored beside it, never inside), so this is far above any real one. It is also far
 * below what a page can hold: unpacking keeps the pieces and their joined copy at once (twice this
 * size), and the in-page database then takes another copy, so 512 MB already peaks near 1.5 GB.
 * A few hundred kilobytes of crafted gzip would otherwise unpack to gigabytes.
 */
export const MAX_UNPACKED_BYTES = 512 * 1024 * 1024;

export const tooLargeText = (limit: number) =>
  `The file unpacks to more than ${Math.round(limit / (1024 * 1024))} MB, too large to open.`;

export function canCompress(): boolean {
  return typeof CompressionStream !== "undefined";
}

class TooLarge extends Error {}

/** A file that can never be opened, however often it is fetched again: damaged, or unpacking past the limit. */
export class UnusableFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "UnusableFileError";
  }
}

/**
 * The bytes through a transform stream, written as one chunk and read back into one buffer of the
 * exact size. A whole database is tens of megabytes: wrapping it in a Blob first, or letting a
 * Response gather the output, would copy it once more each way. Reading stops, and the stream is
 * cancelled, as soon as the output passes the limit.
 */
async function through(bytes: Uint8Array, stream: GenericTransformStream, limit = Infinity): Promise<Uint8Array> {
  const pair = stream as unknown as ReadableWritablePair<Uint8Array, BufferSource>;
  const writer = pair.writable.getWriter();
  const written = writer.write(bytes as BufferSource).then(() => writer.close());
  const reader = pair.readable.getReader();
  const parts: Uint8Array[] = [];
  let total = 0;
  const read = (async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      total += value.byteLength;
      if (total > limit) {
        // Cancelling the output errors the input side too, so the pending write settles.
        await reader.cancel().catch(() => {});
        throw new TooLarge(tooLargeText(limit));
      }
      parts.push(value);
    }
  })();
  // Both sides fail on a damaged input; waiting on both keeps neither rejection unhandled.
  const [wrote, gathered] = await Promise.allSettled([written, read]);
  if (gathered.status === "rejected") throw gathered.reason;
  if (wrote.status === "rejected") throw wrote.reason;
  if (parts.length === 1) return parts[0]!;
  const out = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.byteLength;
  }
  return out;
}

/** The bytes gzip-compressed; unchanged when the browser has no compression stream. */
export async function gzipBytes(bytes: Uint8Array): Promise<Uint8Array> {
  if (!canCompress()) return bytes;
  return through(bytes, new CompressionStream("gzip"));
}

/**
 * The bytes decompressed when the path ends in ".gz"; the input otherwise. A file that is not
 * valid gzip fails with a sentence rather than the decompressor's own words ("unexpected end of
 * file"), and so does one that unpacks to more than the limit.
 */
export async function gunzipIfNeeded(bytes: Uint8Array, path: string, limit: number = MAX_UNPACKED_BYTES): Promise<Uint8Array> {
  if (!path.endsWith(".gz")) return bytes;
  try {
    return await through(bytes, new DecompressionStream("gzip"), limit);
  } catch (e) {
    throw new UnusableFileError(e instanceof TooLarge ? e.message : DAMAGED_FILE_TEXT);
  }
}
