// Whole database files travel gzip-compressed when the browser can compress; a file is gunzipped on
// the way back only when its storage path says it was compressed.

export function canCompress(): boolean {
  return typeof CompressionStream !== "undefined";
}

/**
 * The bytes through a transform stream, written as one chunk and read back into one buffer of the
 * exact size. A whole database is tens of megabytes: wrapping it in a Blob first, or letting a
 * Response gather the output, would copy it once more each way.
 */
async function through(bytes: Uint8Array, stream: GenericTransformStream): Promise<Uint8Array> {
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
      parts.push(value);
      total += value.byteLength;
    }
  })();
  // Both sides fail on a damaged input; waiting on both keeps neither rejection unhandled.
  await Promise.all([written, read]);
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

/** The bytes decompressed when the path ends in ".gz"; the input otherwise. */
export async function gunzipIfNeeded(bytes: Uint8Array, path: string): Promise<Uint8Array> {
  if (!path.endsWith(".gz")) return bytes;
  return through(bytes, new DecompressionStream("gzip"));
}
