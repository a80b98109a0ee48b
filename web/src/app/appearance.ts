import { styleColor } from "../lib/colors";
import { DEFAULT_SETTINGS, type AppSettings, type MotionSetting } from "../settings/defaults";

export type WindowTheme = "light" | "dark" | null;

/** What the appearance settings put on the document root: its attributes and custom properties. */
export interface AppearanceMarks {
  attributes: Record<string, string>;
  properties: Record<string, string>;
}

/** The document root's marks for the appearance settings ("system" theme: no data-theme at all). */
export function appearanceMarks(appearance: AppSettings["appearance"]): AppearanceMarks {
  const attributes: Record<string, string> = {};
  if (appearance.theme !== "system") attributes["data-theme"] = appearance.theme;
  attributes["data-text"] = appearance.textSize;
  attributes["data-motion"] = appearance.motion;
  return { attributes, properties: { "--accent": styleColor(appearance.accent, DEFAULT_SETTINGS.appearance.accent) } };
}

/** Applies the appearance settings to the document root; answers the native window's theme. */
export function applyAppearance(root: HTMLElement, appearance: AppSettings["appearance"]): WindowTheme {
  const marks = appearanceMarks(appearance);
  if (marks.attributes["data-theme"] === undefined) root.removeAttribute("data-theme");
  for (const [name, value] of Object.entries(marks.properties)) root.style.setProperty(name, value);
  for (const [name, value] of Object.entries(marks.attributes)) root.setAttribute(name, value);
  return appearance.theme === "system" ? null : appearance.theme;
}

/** The animation library's reduced-motion mode for the motion setting. */
export function reducedMotionFor(motion: MotionSetting): "user" | "always" | "never" {
  return motion === "reduce" ? "always" : motion === "full" ? "never" : "user";
}
