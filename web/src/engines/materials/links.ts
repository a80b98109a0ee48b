// The web address of a link material: when it counts as one, and the title it gets without one.

export const LINK_TITLE_CHARS = 80;

// A scheme, then non-space text with a "." that more non-space text follows.
const WEB_ADDRESS = /^https?:\/\/\S*\.\S+$/i;

export function isWebAddress(text: string): boolean {
  return WEB_ADDRESS.test(text.trim());
}

/** The address less its scheme and a leading "www.", cut to 80 characters. */
export function linkTitle(address: string): string {
  const bare = address.trim().replace(/^https?:\/\//i, "").replace(/^www\./i, "");
  return Array.from(bare).slice(0, LINK_TITLE_CHARS).join("");
}
