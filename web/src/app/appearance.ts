import type { AppSettings, MotionSetting } from "../settings/defaults";

export type WindowTheme = "light" | "dark" | null;

/** Applies the appearance settings to the document root; answers the native window's theme. */
export function applyAppearance(root: HTMLElement, appearance: AppSettings["appearance"]): WindowTheme {
  if (appearance.theme === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", appearance.theme);
  root.style.setProperty("--accent", appearance.accent);
  root.setAttribute("data-text", appearance.textSize);
  root.setAttribute("data-motion", appearance.motion);
  return appearance.theme === "system" ? null : appearance.theme;
}

/** The animation library's reduced-motion mode for the motion setting. */
export function reducedMotionFor(motion: MotionSetting): "user" | "always" | "never" {
  return motion === "reduce" ? "always" : motion === "full" ? "never" : "user";
}
