// The web edition's build (`vite build --mode web`): the app page and the website as static files
// for any web host, with the files a host serves as they are (robots, sitemap), the page policy that
// lets SQLite's WebAssembly run, and the service worker that makes the app work offline.
//
// The desktop build embeds only the app page and what it loads: the website is the web host's.

import { rmSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Plugin, ResolvedConfig } from "vite";
import { generateSW } from "workbox-build";

/**
 * Files of public/ that only the website and the web edition use (the script that starts the web
 * edition's database worker among them); the desktop build leaves them out.
 */
export const SITE_ONLY_PUBLIC = ["404.html", "get", "start-database.js"];

/** The build setting that names the website; no address is built in. */
export const SITE_SETTING = "VITE_QUILLBEE_SITE";

/** The website's address from the build's settings, without a trailing slash; null when unset or not http(s). */
export function siteFromEnv(env: Record<string, string | undefined>): string | null {
  const raw = (env[SITE_SETTING] ?? "").trim().replace(/\/+$/, "");
  try {
    const url = new URL(raw);
    return url.protocol === "https:" || url.protocol === "http:" ? raw : null;
  } catch {
    return null;
  }
}

export const noSiteWarning = (what: string) =>
  `${SITE_SETTING} is not set, so ${what}. Set it to the website's address (for example in web/.env.production.local).`;

/** The robots file; without the site's address it names no sitemap (a relative one is not allowed). */
export function robotsTxt(siteUrl: string | null): string {
  return [
    "# The website is public; the app and sign-in pages are private to each account.",
    "User-agent: *",
    "Allow: /",
    "Disallow: /app",
    "Disallow: /login",
    "Disallow: /signup",
    "Disallow: /oauth/",
    "",
    ...(siteUrl ? [`Sitemap: ${siteUrl}/sitemap.xml`, ""] : []),
  ].join("\n");
}

/**
 * The pages' links that need the site's full address (canonical, and the preview card's address and
 * picture): filled in, or left out when the build names no site, since relative ones mean nothing there.
 */
export function fillSiteLinks(html: string, siteUrl: string | null): string {
  const placeholder = `%${SITE_SETTING}%`;
  if (siteUrl) return html.split(placeholder).join(siteUrl);
  return html
    .split("\n")
    .filter((line) => !line.includes(placeholder))
    .join("\n");
}

/** Fills the site's address into every page of the build (the desktop's app page too). */
export function siteLinksPlugin(env: Record<string, string | undefined>): Plugin {
  const siteUrl = siteFromEnv(env);
  return {
    name: "quillbee-site-links",
    transformIndexHtml: { order: "pre", handler: (html) => fillSiteLinks(html, siteUrl) },
  };
}

export function sitemapXml(siteUrl: string): string {
  const entry = (path: string, changefreq: string, priority: string) =>
    `  <url>\n    <loc>${siteUrl}${path}</loc>\n    <changefreq>${changefreq}</changefreq>\n    <priority>${priority}</priority>\n  </url>\n`;
  return (
    '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n' +
    entry("/", "weekly", "1.0") +
    entry("/get/", "monthly", "0.6") +
    "</urlset>\n"
  );
}

/** The origin of the backend address the build is given ("" for none or an unusable one). */
export function backendOrigin(url: string | undefined): string {
  try {
    return url ? new URL(url).origin : "";
  } catch {
    return "";
  }
}

/**
 * The web edition's page policy. It is the desktop window's policy for a plain web host, plus
 * 'wasm-unsafe-eval' (compiling SQLite's WebAssembly needs it), the worker that is its own, the
 * account's backend (sign-in, sync, files and its function), the PDF previews that are object URLs
 * of the page's own making, and Spotify's in-browser player (its script and its frame) and
 * embeddable player page, which only the web edition's Music panel uses.
 */
export function webPolicy(backend: string, googleApiBase = ""): string {
  const connect = ["'self'", backend, "https://api.spotify.com", "https://www.googleapis.com", googleStandInOrigin(googleApiBase)].filter(Boolean);
  return [
    "default-src 'self'",
    "script-src 'self' 'wasm-unsafe-eval' https://sdk.scdn.co",
    "img-src 'self' data: blob: https://*.scdn.co https://*.spotifycdn.com",
    "frame-src blob: https://open.spotify.com https://sdk.scdn.co",
    "object-src 'none'",
    "style-src 'self' 'unsafe-inline'",
    "font-src 'self' data:",
    `connect-src ${connect.join(" ")}`,
    "worker-src 'self'",
    "manifest-src 'self'",
    "base-uri 'self'",
  ].join("; ");
}

/**
 * The origin of a Google Calendar address the build points the page at instead of Google's (a
 * stand-in): https, or plain http on the loopback, as the page itself accepts; else none.
 */
export function googleStandInOrigin(base: string): string {
  try {
    const url = new URL(base);
    const usable = url.protocol === "https:" || (url.protocol === "http:" && url.hostname === "127.0.0.1");
    return usable && url.origin !== "https://www.googleapis.com" ? url.origin : "";
  } catch {
    return "";
  }
}

/** Navigations the app page answers: the app, the sign-in pages and the OAuth callbacks. */
export const APP_NAVIGATIONS = [/^\/app\/?$/, /^\/app\/./, /^\/login\/?$/, /^\/signup\/?$/, /^\/oauth\//];

/** What the service worker keeps for offline use: the pages, icons, manifest and built assets. */
export const PRECACHE_PATTERNS = [
  "index.html",
  "app.html",
  "404.html",
  "get/index.html",
  "get/get.js",
  "icons/*.png",
  "manifest.webmanifest",
  // the app page's head scripts
  "start-frame.js",
  "start-database.js",
  "assets/**/*.{js,css,wasm}",
];

export function webEditionPlugins(env: Record<string, string>): Plugin[] {
  const siteUrl = siteFromEnv(env);
  let config: ResolvedConfig;
  return [
    {
      name: "quillbee-site-files",
      apply: "build",
      configResolved(resolved) {
        config = resolved;
      },
      generateBundle() {
        this.emitFile({ type: "asset", fileName: "robots.txt", source: robotsTxt(siteUrl) });
        if (siteUrl) this.emitFile({ type: "asset", fileName: "sitemap.xml", source: sitemapXml(siteUrl) });
        else config.logger.warn(noSiteWarning("no sitemap is written, robots.txt names none and the pages carry no canonical links"));
      },
    },
    {
      name: "quillbee-web-policy",
      apply: "build",
      transformIndexHtml: {
        order: "pre",
        handler(html, ctx) {
          if (!ctx.filename.endsWith("app.html")) return html;
          const meta = `<meta http-equiv="Content-Security-Policy" content="${webPolicy(backendOrigin(env.VITE_QUILLBEE_BACKEND_URL), env.VITE_QUILLBEE_GOOGLE_API_BASE ?? "")}" />`;
          return html.replace('<meta charset="UTF-8" />', `<meta charset="UTF-8" />\n    ${meta}`);
        },
      },
    },
    {
      name: "quillbee-service-worker",
      apply: "build",
      configResolved(resolved) {
        config = resolved;
      },
      async closeBundle() {
        const outDir = resolve(config.root, config.build.outDir);
        const { warnings } = await generateSW({
          globDirectory: outDir,
          globPatterns: PRECACHE_PATTERNS,
          swDest: join(outDir, "sw.js"),
          // SQLite's WebAssembly is larger than Workbox's default limit.
          maximumFileSizeToCacheInBytes: 8 * 1024 * 1024,
          // Built assets carry their content hash in the name already.
          dontCacheBustURLsMatching: /^assets\//,
          navigateFallback: "/app.html",
          navigateFallbackAllowlist: APP_NAVIGATIONS,
          cleanupOutdatedCaches: true,
          // A new version waits until the page asks it to take over ({type: "SKIP_WAITING"}).
          skipWaiting: false,
          clientsClaim: false,
          inlineWorkboxRuntime: true,
          mode: "production",
          sourcemap: false,
        });
        for (const w of warnings) config.logger.warn(w);
      },
    },
  ];
}

/** The desktop build: the website's own static files stay out of the embedded assets. */
export function desktopOnlyPlugin(): Plugin {
  let config: ResolvedConfig;
  return {
    name: "quillbee-desktop-assets",
    apply: "build",
    configResolved(resolved) {
      config = resolved;
    },
    closeBundle() {
      const outDir = resolve(config.root, config.build.outDir);
      for (const path of SITE_ONLY_PUBLIC) rmSync(join(outDir, path), { recursive: true, force: true });
    },
  };
}
