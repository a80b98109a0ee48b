import { describe, expect, it } from "vitest";
import { currentKeyContext, keyReachesPage, shownShortcut, withShortcut, type KeyContext } from "./keyReach";

const desktop: KeyContext = { edition: "desktop", browser: "other", installed: false };
const chromiumTab: KeyContext = { edition: "web", browser: "other", installed: false };
const chromiumApp: KeyContext = { edition: "web", browser: "other", installed: true };
const firefox: KeyContext = { edition: "web", browser: "firefox", installed: false };
const firefoxWindow: KeyContext = { edition: "web", browser: "firefox", installed: true };

describe("keyReachesPage", () => {
  // combo, desktop window, Chromium tab, Chromium app window, Firefox, Firefox in a window of its own
  it.each([
    ["Ctrl+N", true, false, true, false, false],
    ["Ctrl+T", true, false, true, false, false],
    ["Ctrl+W", true, false, true, false, false],
    ["Ctrl+Q", true, false, true, false, false],
    ["Ctrl+Shift+W", true, false, true, false, false],
    ["Ctrl+Shift+P", true, false, true, false, false],
    ["Ctrl+Tab", true, false, true, false, false],
    ["Ctrl+1", true, true, true, true, true],
    ["Ctrl+,", true, true, true, true, true],
    ["Ctrl+[", true, true, true, true, true],
    ["Ctrl+Z", true, true, true, true, true],
  ])("%s", (combo, ...expected) => {
    expect([desktop, chromiumTab, chromiumApp, firefox, firefoxWindow].map((c) => keyReachesPage(combo, c))).toEqual(expected);
  });

  it("shows a key only where it reaches the page", () => {
    expect(shownShortcut("Ctrl+N", desktop)).toBe("Ctrl+N");
    expect(shownShortcut("Ctrl+N", firefox)).toBeNull();
    expect(shownShortcut("Ctrl+0", firefox)).toBe("Ctrl+0");
    expect(withShortcut("Quick add", shownShortcut("Ctrl+N", chromiumApp))).toBe("Quick add (Ctrl+N)");
    expect(withShortcut("Quick add", shownShortcut("Ctrl+N", chromiumTab))).toBe("Quick add");
  });
});

describe("currentKeyContext", () => {
  const page = (userAgent: string, standalone = false) =>
    ({ navigator: { userAgent }, matchMedia: (q: string) => ({ matches: standalone && q.includes("standalone") }) }) as unknown as Window;
  it.each([
    ["Firefox ESR on Linux", page("Mozilla/5.0 (X11; Linux x86_64; rv:153.0) Gecko/20100101 Firefox/153.0"), false, firefox],
    ["a Chromium tab", page("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Safari/537.36"), false, chromiumTab],
    ["an installed Chromium app", page("Mozilla/5.0 (X11; Linux x86_64) Chrome/140.0.0.0", true), false, chromiumApp],
    ["the desktop window", page("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"), true, desktop],
  ])("%s", (_, win, isDesktop, expected) => {
    expect(currentKeyContext(isDesktop, win)).toEqual(expected);
  });
});
