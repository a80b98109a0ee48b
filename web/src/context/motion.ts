// Whether the screens leave their animations out, by the Appearance setting.
import { useReducedMotion } from "motion/react";
import { useContext } from "react";
import { SettingsContext } from "./settings";

/**
 * True when animations are to be left out: always for the motion setting "reduce", never for
 * "full", and for "system" when the operating system asks for reduced motion. Screens shown outside
 * the application's providers (the recovery screen, the sign-in) follow the operating system.
 */
export function useMotionReduced(): boolean {
  const setting = useContext(SettingsContext)?.settings.appearance.motion ?? "system";
  const systemAsks = useReducedMotion() === true;
  return setting === "reduce" || (setting === "system" && systemAsks);
}
