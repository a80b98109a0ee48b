// The settings read ahead of the application's first render: start-up begins it as soon as the
// data is open, while the screens' script is still arriving, so the first render draws the screens
// at once instead of an empty frame and a second render a read later.
import { preread, type Preread } from "../data/preread";
import type { AppSettings } from "./defaults";
import { loadSettings } from "./settings";

/** The tables the settings are read from, as the provider's query names them. */
export const SETTINGS_KEYS = ["settings"];

/** The settings with the version they were read at; undefined when the read fails (the provider then tries itself). */
export function prereadSettings(): Promise<Preread<AppSettings> | undefined> {
  return preread(SETTINGS_KEYS, loadSettings).catch(() => undefined);
}
