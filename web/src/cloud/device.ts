// The label a device stores with each version it commits ("from your Mac", "from your Linux
// computer"). Another computer's first-link choice shows it, so it says what kind of computer
// saved the data rather than which program did.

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
  // The desktop app's window and the browsers on a Linux desktop both say "Linux"; Android does too,
  // but a phone is not a computer.
  if (userAgent.includes("Linux") && !userAgent.includes("Android")) return "Linux computer";
  return "Browser";
}
