// The built web edition, on the backend's own origin: files as they are, and the application page
// for the edition's paths (the app, the sign-in forms, the OAuth return).

import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
  ".xml": "application/xml",
  ".woff2": "font/woff2",
};

const APP_PATHS = [/^\/app(\/.*)?$/, /^\/login$/, /^\/signup$/, /^\/oauth\/.*$/];

export function createWebAppService({ root, page = "app.html" }) {
  const base = normalize(root + sep);

  async function fileAt(path) {
    const full = normalize(join(root, path));
    if (!full.startsWith(base)) return null;
    try {
      return (await stat(full)).isFile() ? full : null;
    } catch {
      return null;
    }
  }

  return {
    name: "web-app",
    async handle(req, res, url) {
      if (req.method !== "GET" && req.method !== "HEAD") return false;
      let path = decodeURIComponent(url.pathname);
      let file = path === "/" ? null : await fileAt(path);
      if (!file && (path === "/" || APP_PATHS.some((p) => p.test(path)))) {
        path = `/${page}`;
        file = await fileAt(path);
      }
      if (!file) return false;
      const bytes = await readFile(file);
      res.writeHead(200, {
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
        "Cache-Control": "no-store",
      });
      res.end(req.method === "HEAD" ? undefined : bytes);
      return true;
    },
  };
}
