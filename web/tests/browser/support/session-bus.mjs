// A private session bus for a test: programs given its address see only each other on it.
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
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
