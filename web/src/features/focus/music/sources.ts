// The player each edition uses by default: one per page, made on first use.
import { createBrowserPlayer } from "./browserPlayer";
import { desktopPlayerSource } from "./desktopPlayer";
import type { PlayerSource } from "./playerSource";
import { createWebPlayer, webPlayerSource } from "./webPlayer";

let desktop: PlayerSource | null = null;
let web: PlayerSource | null = null;

export function defaultPlayerSource(isDesktop: boolean): PlayerSource {
  if (isDesktop) return (desktop ??= desktopPlayerSource());
  if (!web) {
    const browser = createBrowserPlayer();
    web = webPlayerSource(createWebPlayer({ browserDevice: () => browser.deviceId() }), browser);
  }
  return web;
}
