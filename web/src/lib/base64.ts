// Standard base64 of bytes, as the backend's AI request takes a PDF. Converted in slices so that a
// large file never spreads millions of arguments into one call.

/** Bytes per slice handed to String.fromCharCode. */
export const BASE64_CHUNK = 32_768;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += BASE64_CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(at, at + BASE64_CHUNK));
  }
  return btoa(binary);
}
