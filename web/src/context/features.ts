// Which entry points the edition offers: files and the study assistant need the desktop program or,
// in a browser, a signed-in account whose storage and backend serve them.
import { createContext, useContext } from "react";
import { useCloud } from "./cloud";
import { useEdition } from "./edition";

export interface Features {
  /** A signed-in account's cloud context is present (either edition). */
  web: boolean;
  desktop: boolean;
  files: boolean;
  ai: boolean;
}

export function featuresFor(isDesktop: boolean, signedIn: boolean): Features {
  return { web: signedIn, desktop: isDesktop, files: isDesktop || signedIn, ai: isDesktop || signedIn };
}

/**
 * Marks a tree as signed in without a whole cloud session (screens tested on their own). In the app
 * the signed-in state is the presence of the account's `CloudSession`.
 */
export const SignedInContext = createContext<boolean>(false);

export function useFeatures(): Features {
  const { isDesktop } = useEdition();
  const session = useCloud();
  const marked = useContext(SignedInContext);
  return featuresFor(isDesktop, marked || session !== null);
}
