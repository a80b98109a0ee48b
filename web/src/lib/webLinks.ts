// Which stored links the interface hands to a browser: web pages alone. A link from synced or
// imported data could carry any scheme (javascript:, data:, file:), and the desktop refuses every
// one but http and https the same way.

export const ONLY_WEB_LINKS = "Only web links (http/https) can be opened.";

// Blanks around a link (any Unicode white space) are not part of it.
const SURROUNDING_BLANKS = /^\s+|\s+$/gu;
const WEB_SCHEME = /^https?:\/\//i;

/** The link without the blanks around it when it is an http or https address, else null. */
export function webLink(text: string): string | null {
  const link = text.replace(SURROUNDING_BLANKS, "");
  return WEB_SCHEME.test(link) ? link : null;
}
