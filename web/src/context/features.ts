// Which entry points the edition offers: files and the study assistant need the desktop program or,
// in a browser, a signed-in account whose storage and backend serve them.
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

export function useFeatures(): Features {
  const { isDesktop } = useEdition();
  return featuresFor(isDesktop, useCloud() !== null);
}
