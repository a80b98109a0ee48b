// The web edition and the website built as static files, served on loopback the way a web host
// serves them: the app page for the app and sign-in addresses, the not-found page for anything else.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { WEB_DIR } from "./program.mjs";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=utf-8",
  ".xml": "application/xml",
};

const APP_PATHS = [/^\/app\/?$/, /^\/app\//, /^\/login\/?$/, /^\/signup\/?$/, /^\/oauth\//];

/** Names a web edition built already (scripts/browser-tests.mjs builds one for every file it runs). */
export const PREBUILT_WEB_EDITION = "QUILLBEE_TEST_WEB_EDITION";

/**
 * `vite build --mode web` into a folder of its own; `remove` deletes it. Where the environment names
 * a build made already, that one is answered and left in place: two builds of the project cannot
 * run at once.
 */
export function buildWebEdition() {
  const prebuilt = process.env[PREBUILT_WEB_EDITION];
  if (prebuilt && existsSync(join(prebuilt, "app.html"))) return { dir: prebuilt, remove: () => {} };
  const dir = mkdtempSync(join(tmpdir(), "quillbee-web-"));
  const run = spawnSync("npx", ["vite", "build", "--mode", "web", "--outDir", dir, "--emptyOutDir", "--logLevel", "warn"], {
    cwd: WEB_DIR,
    encoding: "utf8",
    // a deployment names its website; the tests' one is a reserved example address
    env: { ...process.env, VITE_QUILLBEE_SITE: process.env.VITE_QUILLBEE_SITE ?? "https://quillbee.example" },
  });
  if (run.status !== 0) throw new Error(`the web build failed:\n${run.stdout}\n${run.stderr}`);
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

function fileFor(dir, pathname) {
  if (APP_PATHS.some((p) => p.test(pathname))) return join(dir, "app.html");
  const path = normalize(join(dir, decodeURIComponent(pathname)));
  if (!path.startsWith(dir)) return null;
  if (existsSync(path) && statSync(path).isDirectory()) return existsSync(join(path, "index.html")) ? join(path, "index.html") : null;
  return existsSync(path) ? path : null;
}

/** Serves the folder on a loopback port; `stop` closes every connection too (the host "goes away"). */
export async function serveStatic(dir) {
  const requests = [];
  const server = createServer((req, res) => {
    const { pathname } = new URL(req.url ?? "/", "http://localhost");
    requests.push(pathname);
    const file = fileFor(dir, pathname);
    if (!file) {
      res.writeHead(404, { "Content-Type": TYPES[".html"] });
      res.end(readFileSync(join(dir, "404.html")));
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-cache" });
    res.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    stop: () =>
      new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
    /** Serves again on the same port. */
    restart: () => new Promise((done) => server.listen(port, "127.0.0.1", done)),
  };
}
