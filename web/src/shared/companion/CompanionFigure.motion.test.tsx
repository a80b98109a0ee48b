// The drawing's blink and ear swing follow the Appearance setting, and the system only under
// "system". A file of its own: the animation library reads the system's preference once per page.
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { SettingsContext } from "../../context/settings";
import { DEFAULT_SETTINGS, type MotionSetting } from "../../settings/defaults";
import { cleanup, render } from "../../test/render";
import { CompanionFigure } from "./CompanionFigure";

let systemAsks = false;
const listeners = new Set<() => void>();

beforeAll(() => {
  vi.spyOn(window, "matchMedia").mockImplementation(
    (query: string) =>
      ({
        media: query,
        get matches() {
          return query.includes("reduced-motion") && systemAsks;
        },
        addEventListener: (_: string, listener: () => void) => listeners.add(listener),
        removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
      }) as unknown as MediaQueryList,
  );
});
afterEach(cleanup);

function figureWith(motion: MotionSetting | null, mood: "idle" | "happy") {
  const figure = <CompanionFigure mood={mood} />;
  if (motion === null) return figure;
  const settings = { ...DEFAULT_SETTINGS, appearance: { ...DEFAULT_SETTINGS.appearance, motion } };
  return <SettingsContext.Provider value={{ settings, updateSettings: async () => {} }}>{figure}</SettingsContext.Provider>;
}

describe("the companion's animations", () => {
  it.each([
    // setting (null: outside the application's providers), the system asks to reduce, animated
    ["reduce", false, false],
    ["reduce", true, false],
    ["full", false, true],
    ["full", true, true],
    ["system", false, true],
    ["system", true, false],
    [null, false, true],
    [null, true, false],
  ] as const)("setting %s, system asks to reduce: %s → animated %s", async (motion, asks, animated) => {
    systemAsks = asks;
    for (const listener of listeners) listener();
    const idle = await render(figureWith(motion, "idle"));
    const happy = await render(figureWith(motion, "happy"));
    expect(idle.container.querySelector(".companion-eye.blink") !== null).toBe(animated);
    expect(happy.container.querySelector(".companion-ear.wag") !== null).toBe(animated);
  });
});
