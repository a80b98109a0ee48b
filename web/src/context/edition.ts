// The edition the application was booted as, and the shortcuts it may name there.
import { createContext, useContext } from "react";
import { currentKeyContext, shownShortcut } from "../platform";
export { withShortcut } from "../platform";
import { required } from "./required";

export const EditionContext = createContext<{ isDesktop: boolean } | null>(null);

export function useEdition(): { isDesktop: boolean } {
  return required(useContext(EditionContext), "useEdition");
}

/** The shortcut ("Ctrl+N") as the screens may name it here, or null where the browser keeps the key. */
export function useShortcut(combo: string): string | null {
  return shownShortcut(combo, currentKeyContext(useEdition().isDesktop));
}
