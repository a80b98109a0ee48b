// The program under test and the loopback helpers the browser tests share.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const WEB_DIR = resolve(here, "../../..");
export const BINARY = process.env.QUILLBEE_BINARY ?? resolve(WEB_DIR, "../build/quillbee");
/** Where screenshots go: beside the program. */
export const BUILD_DIR = dirname(BINARY);
/** The answer of every command that this build does not have yet. */
export const NOT_IN_BUILD = "This feature is not in this build of Quillbee yet.";

/** The settings row that marks the first start done, so that the shell itself shows. */
export const ONBOARDED_SQL =
  "INSERT INTO settings (key, value) VALUES ('onboarding', '{\"completedAt\":\"2026-01-01T00:00:00Z\"}') " +
  "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

/** A data folder of its own for one test file; `remove` deletes it. */
export function freshDataDir() {
  const dir = mkdtempSync(join(tmpdir(), "quillbee-browser-"));
  // The web view's helper processes outlive the program by a moment and may still write there.
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 }) };
}

export function filesIn(dir) {
  try {
    return readdirSync(dir);
  } catch {
    return [];
  }
}

export function freePort() {
  return new Promise((done, failed) => {
    const server = createNetServer();
    server.once("error", failed);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** Resolves when `predicate` holds, polling; fails after `ms`. */
export async function eventually(predicate, ms = 10_000, what = "the condition") {
  const end = Date.now() + ms;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/**
 * Ends `child` when this test file's process ends, however it ends: a test that failed half-way, or
 * a file stopped at its time limit, leaves no program of its own running (nor holding the file open).
 * With `group`, the child was spawned `detached` and what it started itself ends with it too.
 */
export function endWithTestFile(child, { group = false } = {}) {
  const end = () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    try {
      process.kill(group ? -child.pid : child.pid, "SIGKILL");
    } catch {
      // already gone
    }
  };
  process.once("exit", end);
  child.once("exit", () => process.removeListener("exit", end));
  return child;
}

/**
 * `build/quillbee --headless` on a free port, with `token` as the scripts' token of the tests' own
 * commands; `env` adds to its environment. `url` is its printed address, whose one-time code the
 * first page to open it trades for a session of its tab; `freshUrl()` asks the shell for another
 * (for a tab of its own), as a student does for a second browser.
 */
export async function startHeadless(dataDir, { token = "browser-test-token", env = {} } = {}) {
  const child = spawn(BINARY, ["--headless"], {
    env: { ...process.env, ...env, QUILLBEE_DATA_DIR: dataDir, QUILLBEE_SHELL_TOKEN: token },
    stdio: ["ignore", "pipe", "inherit"],
  });
  endWithTestFile(child);
  const exited = new Promise((done) => child.once("exit", (code, signal) => done(signal ?? code)));
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on("line", (line) => {
    const address = /^(?:listening on|fresh address:) (http:\/\/127\.0\.0\.1:\d+\/\?access=\S+)$/.exec(line);
    if (address) waiting.shift()?.(address[1]);
  });
  const nextAddress = () =>
    new Promise((done, failed) => {
      waiting.push(done);
      child.once("exit", () => failed(new Error("the headless shell ended before it printed an address")));
    });
  const url = await nextAddress();
  const match = /^(http:\/\/127\.0\.0\.1:(\d+))\//.exec(url);
  return {
    origin: match[1],
    port: Number(match[2]),
    token,
    url,
    /** A fresh address with a code of its own, printed on the shell's fresh-address signal. */
    async freshUrl() {
      const next = nextAddress();
      child.kill("SIGUSR1");
      return next;
    },
    /** Stops it as a terminal would and answers its exit status. */
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      return exited;
    },
  };
}

/**
 * A loopback web server of our own: it records every request and answers each path from `pages`
 * (text/html), anything else with a short text. Stands in for "some other site".
 */
export async function startStandIn(pages = {}) {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(`${req.method} ${req.url}`);
    const page = pages[req.url ?? ""];
    res.writeHead(200, { "Content-Type": page ? "text/html" : "text/plain", "Access-Control-Allow-Origin": "*" });
    res.end(page ?? "stand-in");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    close: () => new Promise((done) => server.close(done)),
  };
}

/** The first bytes of a PNG and its size, from the IHDR chunk. */
export function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!bytes.subarray(0, 8).equals(signature)) return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

/** A 1×1 PNG, for previews. */
export const TINY_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);
