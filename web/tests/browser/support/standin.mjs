// The local stand-in of the hosted backend for browser tests: it serves the built web edition on
// its own origin, and pages are pointed at it through the backend record in local storage.
import { resolve } from "node:path";
import { startStandin } from "../../../../standin/server.mjs";
import { BUILD_DIR } from "./program.mjs";

export const WEB_BUILD = process.env.QUILLBEE_WEB_DIST ?? resolve(BUILD_DIR, "web/dist");

export function startBackend(options = {}) {
  return startStandin({ webRoot: WEB_BUILD, ...options });
}

/**
 * Every page of the browser context talks to this stand-in (and takes it as the website and, for
 * the Google Calendar mirror, as Google).
 */
export function pointAt(context, standin, site = standin.origin) {
  const record = JSON.stringify({ url: standin.origin, key: standin.key, site, googleApi: standin.googleApi });
  return context.addInitScript((value) => {
    try {
      localStorage.setItem("quillbee.backend", value);
    } catch {
      // a page without storage keeps the build's settings
    }
  }, record);
}
