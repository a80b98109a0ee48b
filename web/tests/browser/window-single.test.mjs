// One program per data folder, with the real window: a second launch on the folder of an open
// window brings that window forward and ends with status 0, while another folder's window runs
// beside it; a folder that a headless shell holds, or (without a session bus) another window, is
// refused with a sentence that says so.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { freshDataDir, startHeadless } from "./support/program.mjs";
import { startBus } from "./support/session-bus.mjs";
import { launchWindow, shownWindows } from "./support/window-session.mjs";

const inUse = (dir) =>
  `Quillbee is already open with the data folder ${dir}. Close it first, or start this one with another data folder (QUILLBEE_DATA_DIR).\n`;

let busDir;
let bus;

before(async () => {
  busDir = freshDataDir();
  bus = await startBus(busDir.dir);
});

after(() => {
  bus?.daemon.kill("SIGTERM");
  busDir?.remove();
});

test("a second launch on an open window's folder brings that window forward and ends with 0", async () => {
  const first = freshDataDir();
  const other = freshDataDir();
  const env = { DBUS_SESSION_BUS_ADDRESS: bus.address };
  const a = launchWindow(first.dir, env);
  let b;
  let again;
  try {
    await a.shown();
    b = launchWindow(other.dir, env);
    await b.shown();
    // The window's class is the desktop entry's StartupWMClass.
    assert.deepEqual((await a.shown()).wmClass, ["quillbee", "Quillbee"]);
    const onTop = async () => (await shownWindows()).at(-1)?.pid;
    // The other folder's window, shown last, is on top: bringing the first forward shows.
    assert.equal(await onTop(), b.pid);

    again = launchWindow(first.dir, env);
    assert.equal(await again.exitStatus(), 0, again.stderr());
    assert.equal(again.stderr(), "");
    const windows = await shownWindows();
    assert.deepEqual(
      windows.map((w) => w.pid).sort(),
      [a.pid, b.pid].sort(),
      "one window per data folder, and none of the second launch's own",
    );
    assert.equal(await onTop(), a.pid, "the first window is brought forward");
  } finally {
    await again?.stop();
    assert.equal(await a.stop(), 0);
    if (b) assert.equal(await b.stop(), 0);
    first.remove();
    other.remove();
  }
});

test("a window launch on a folder that a headless shell holds says so and ends with 1", async () => {
  const data = freshDataDir();
  const headless = await startHeadless(data.dir);
  const refused = launchWindow(data.dir, { DBUS_SESSION_BUS_ADDRESS: bus.address });
  try {
    assert.equal(await refused.exitStatus(), 1);
    assert.ok(refused.stderr().endsWith(inUse(data.dir)), refused.stderr());
    // The page's storage was never made: the folder was claimed before the page started.
    assert.equal(existsSync(join(data.dir, "WebData")), false);
  } finally {
    await refused.stop();
    assert.equal(await headless.stop(), 0);
    data.remove();
  }
});

test("without a session bus a second window on the folder says so and the first stays", async () => {
  const data = freshDataDir();
  const noBus = { DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(data.dir, "no-bus-here")}` };
  const first = launchWindow(data.dir, noBus);
  let refused;
  try {
    await first.shown();
    refused = launchWindow(data.dir, noBus);
    assert.equal(await refused.exitStatus(), 1);
    assert.ok(refused.stderr().endsWith(inUse(data.dir)), refused.stderr());
    assert.deepEqual((await shownWindows()).map((w) => w.pid), [first.pid]);
  } finally {
    await refused?.stop();
    assert.equal(await first.stop(), 0);
    data.remove();
  }
});
