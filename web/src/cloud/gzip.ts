// Whole database files travel gzip-compressed when the browser can compress; a file is gunzipped on
// the way back only when its storage path says it was compressed.

export function canCompress(): boolean {
  return typeof CompressionStream !== "undefined";
}

async function through(bytes: Uint8Array, stream: GenericTransformStream): Promise<Uint8Array> {
  const piped = new Blob([bytes as BlobPart]).stream().pipeThrough(stream as unknown as ReadableWritablePair<Uint8Array, Uint8Array>);
  return new Uint8Array(await new Response(piped).arrayBuffer());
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
