// The label a device stores with each version it commits ("from your Mac").

export function deviceLabel(
  userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent,
  touchPoints: number = typeof navigator === "undefined" ? 0 : navigator.maxTouchPoints ?? 0,
): string {
  const mac = userAgent.indexOf("Macintosh");
  // iPadOS reports itself as a Mac; a Mac with a touch screen or a mobile build gives it away.
  if (
    userAgent.includes("iPad") ||
    (mac >= 0 && userAgent.indexOf("Mobile", mac) > mac) ||
    (mac >= 0 && touchPoints > 1)
  ) {
    return "iPad";
  }
  if (userAgent.includes("iPhone")) return "iPhone";
  if (mac >= 0) return "Mac";
  return "Browser";
}
