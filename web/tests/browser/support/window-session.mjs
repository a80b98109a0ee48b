// The real window driven through WebDriver: Debian's WebKitWebDriver starts the program with
// --automation (through a small wrapper that records its exit status) under the test's display.
import { execFile, spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { createRequire } from "node:module";
import { connect } from "node:net";
import { after, before } from "node:test";
import { BINARY, endWithTestFile, eventually, freePort, freshDataDir, ONBOARDED_SQL, WEB_DIR } from "./program.mjs";
import { navX, windowPage } from "./window-page.mjs";

const require = createRequire(join(WEB_DIR, "package.json"));
const { Builder } = require("selenium-webdriver");

const WRAPPER = join(WEB_DIR, "tests/browser/support/quillbee-exit-status.sh");
const X11_WINDOW = join(WEB_DIR, "tests/browser/support/x11-window.py");
// Debian's own interpreter, which has the X library; a python3 earlier on the PATH may not.
const SYSTEM_PYTHON = "/usr/bin/python3";

/** Acts on the window titled `title` through the X server, as a person would (x11-window.py); answers its output. */
function x11(...args) {
  return new Promise((done, failed) =>
    execFile(SYSTEM_PYTHON, [X11_WINDOW, ...args], (error, out, stderr) =>
      error ? failed(new Error(`x11-window.py ${args.join(" ")}: ${stderr || error.message}`)) : done(out),
    ),
  );
}

/** The shown windows titled `title`, from the bottom of the stack to its top: {pid, wmClass}. */
export async function shownWindows(title = "Quillbee") {
  const out = await x11("list", title);
  return out
    .split("\n")
    .filter(Boolean)
    .map((line) => {
      const [pid, instance, klass] = line.split(" ");
      return { pid: Number(pid), wmClass: [instance, klass] };
    });
}
/**
 * `build/quillbee` started as a desktop launches it (no WebDriver) on `dataDir` with `env` added:
 * its process id, its exit status once it ends, and what it wrote to standard error.
 */
export function launchWindow(dataDir, env = {}) {
  if (!process.env.DISPLAY) throw new Error("The window tests need a display: run them under xvfb-run.");
  const child = spawn(BINARY, [], {
    env: { ...process.env, QUILLBEE_DATA_DIR: dataDir, NO_AT_BRIDGE: "1", ...env },
    stdio: ["ignore", "ignore", "pipe"],
  });
  endWithTestFile(child);
  let stderr = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text) => (stderr += text));
  const exited = new Promise((done) => child.once("close", (code, signal) => done(signal ?? code)));
  return {
    pid: child.pid,
    /** Its exit status, once it has ended of its own accord. */
    exitStatus: () => withTimeout(exited, 30_000, "the program ending"),
    stderr: () => stderr,
    /** Its window, once shown. */
    shown: () => eventually(async () => (await shownWindows()).find((w) => w.pid === child.pid), 20_000, "the window"),
    /** Ends it as the session manager would and answers its exit status. */
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      return exited;
    },
  };
}

// A session that cannot start (no automation in the program) hangs instead of failing.
const SESSION_TIMEOUT_MS = 30_000;

function accepting(port) {
  return new Promise((done) => {
    const socket = connect(port, "127.0.0.1");
    socket.once("connect", () => {
      socket.destroy();
      done(true);
    });
    socket.once("error", () => done(false));
  });
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, failed) => {
    timer = setTimeout(() => failed(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

/**
 * Starts the window on `dataDir`; `startedAt` is when the session (and so the program) began.
 * `env` adds to the program's environment (a private session bus, say).
 */
export async function startWindow(dataDir, { env = {} } = {}) {
  if (!process.env.DISPLAY) throw new Error("The window tests need a display: run them under xvfb-run.");
  const port = await freePort();
  const exitFile = join(dataDir, "exit-status");
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: {
      ...process.env,
      QUILLBEE_BINARY: BINARY,
      QUILLBEE_DATA_DIR: dataDir,
      QUILLBEE_EXIT_FILE: exitFile,
      NO_AT_BRIDGE: "1",
      ...env,
    },
    stdio: ["ignore", "ignore", "inherit"],
    // in a process group of its own, so that the program it launches ends with it
    detached: true,
  });
  endWithTestFile(driverProcess, { group: true });
  await eventually(() => accepting(port), 10_000, "WebKitWebDriver");

  const startedAt = Date.now();
  const driver = await withTimeout(
    new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "Quillbee",
        "webkitgtk:browserOptions": { binary: WRAPPER, args: ["--automation"] },
      })
      .build(),
    SESSION_TIMEOUT_MS,
    "starting a WebDriver session",
  );

  const programPid = () => {
    try {
      return Number(readFileSync(`${exitFile}.pid`, "utf8"));
    } catch {
      return 0;
    }
  };

  return {
    driver,
    startedAt,
    /** Presses the window's close button (the delete request a window manager would send). */
    pressClose: () => x11("close", "Quillbee"),
    /** Presses a key chord such as "ctrl+q" on the window through the display, not the driver. */
    pressKeys: (chord) => x11("keys", "Quillbee", chord),
    /** What the window tells the window manager: its class and its icons' sizes ({ wmClass, icons }). */
    describe: async () => JSON.parse(await x11("describe", "Quillbee")),
    /** Sends the program a signal, as a terminal or the session manager would. */
    signal(name) {
      const pid = programPid();
      if (!pid) throw new Error("the program's process id is not known");
      process.kill(pid, name);
    },
    /** The program's exit status once it has ended. */
    exitStatus: () =>
      eventually(() => existsSync(exitFile) && readFileSync(exitFile, "utf8").trim(), 15_000, "the program to end").then(
        Number,
      ),
    /** Ends the session, the driver and (if it is still running) the program. */
    async stop() {
      await withTimeout(driver.quit(), 10_000, "ending the session").catch(() => {});
      const pid = programPid();
      if (pid && !existsSync(exitFile)) {
        try {
          process.kill(pid, "SIGTERM");
          // Its exit hook still writes to the data folder: let it finish before the folder goes.
          await eventually(() => existsSync(exitFile), 15_000, "the program to end").catch(() => {});
        } catch {
          // already gone
        }
      }
      driverProcess.kill("SIGTERM");
    },
  };
}

/** Runs `fn` (source text of an async function) in the page with `args`; answers its value. */
export function inPage(driver, fn, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve((${fn})(...Array.from(arguments).slice(0, -1)))
       .then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }))`,
    ...args,
  ).then((answer) => {
    if (answer && "error" in answer) throw new Error(`in the page: ${answer.error}`);
    return answer?.value;
  });
}

/**
 * The window on `dataDir` (`startWindow`'s options) once its page has loaded, with the page's
 * lookups and actions (`windowPage`). `seed` (SQL statements, or `{ sql, params }`) is run then, and
 * `onboard` marks the first start done and reloads onto the shell.
 */
export async function openWindow(dataDir, { env, seed = [], onboard = false } = {}) {
  const session = await startWindow(dataDir, { env });
  const { driver } = session;
  const page = windowPage(driver, inPage);
  try {
    await eventually(() => driver.executeScript("return document.readyState === 'complete'"), 15_000, "the page");
    for (const statement of seed) {
      const { sql, params = [] } = typeof statement === "string" ? { sql: statement } : statement;
      await page.call("db_execute", { sql, params });
    }
    if (onboard) {
      await page.call("db_execute", { sql: ONBOARDED_SQL, params: [] });
      await driver.navigate().refresh();
      await page.shown(navX("Home"));
    }
  } catch (e) {
    await session.stop();
    throw e;
  }
  return { session, driver, page };
}

/**
 * Registers `before` and `after` hooks for the surrounding file or suite: a fresh data folder and
 * the window on it (`openWindow`'s options); then calls `ready` with the handle, whose `data`,
 * `session`, `driver` and `page` they are. Answers the handle. (`ready` runs in the same hook
 * because node 20 runs a file's top-level `before` hooks all at once.)
 */
export function useWindow(options = {}, ready = () => {}) {
  const fixture = { data: undefined, session: undefined, driver: undefined, page: undefined };
  before(async () => {
    fixture.data = freshDataDir();
    Object.assign(fixture, await openWindow(fixture.data.dir, options));
    await ready(fixture);
  });
  after(async () => {
    await fixture.session?.stop();
    fixture.data?.remove();
  });
  return fixture;
}
