// A private session bus for a test: programs given its address see only each other on it.
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { endWithTestFile } from "./program.mjs";

// A session bus without service activation: nothing (the accessibility bus, say) starts on it
// behind the test's back.
const BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

/** A private session bus with its configuration in `dir`: its address and the daemon. */
export function startBus(dir) {
  const config = join(dir, "session-bus.conf");
  writeFileSync(config, BUS_CONFIG);
  const daemon = spawn("/usr/bin/dbus-daemon", [`--config-file=${config}`, "--nofork", "--nopidfile", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  endWithTestFile(daemon);
  return new Promise((done, failed) => {
    createInterface({ input: daemon.stdout }).once("line", (address) => done({ address: address.trim(), daemon }));
    daemon.once("error", failed);
  });
}

/** Whether `name` has an owner on the bus at `address`. */
function nameHasOwner(address, name) {
  return new Promise((done) => {
    const ask = spawn(
      "/usr/bin/dbus-send",
      [`--bus=${address}`, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", `string:${name}`],
      { stdio: ["ignore", "pipe", "ignore"] },
    );
    let out = "";
    ask.stdout.on("data", (chunk) => (out += chunk));
    ask.once("error", () => done(false));
    ask.once("exit", () => done(/boolean true/.test(out)));
  });
}

/**
 * A gnome-keyring Secret Service on the bus, unlocked with a test password, its keyring files in
 * `dir`; answers the daemon once it serves the bus.
 */
export async function startKeyring(bus, dir) {
  const home = join(dir, "keyring-home");
  mkdirSync(join(home, "run"), { recursive: true, mode: 0o700 });
  const daemon = spawn("/usr/bin/gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: {
      ...process.env,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_RUNTIME_DIR: join(home, "run"),
    },
    stdio: ["pipe", "ignore", "ignore"],
  });
  // a non-empty password: the daemon refuses to create the keyring with none
  daemon.stdin.end("quillbee-test-password");
  for (let tries = 0; !(await nameHasOwner(bus.address, "org.freedesktop.secrets")); tries += 1) {
    if (tries > 200 || daemon.exitCode !== null) throw new Error("gnome-keyring-daemon did not come up on the private bus");
    await new Promise((r) => setTimeout(r, 50));
  }
  return daemon;
}
