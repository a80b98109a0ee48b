// The bare WebKitGTK window of bench/webkit_floor.c, as the window benchmarks launch it.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const HERE = dirname(fileURLToPath(import.meta.url));

/** Builds the bare window (bench/webkit_floor.sh --build) and answers its path. */
export function buildFloor() {
  const built = spawnSync(join(HERE, "webkit_floor.sh"), ["--build"], { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
  if (built.status !== 0) throw new Error("bench/webkit_floor.sh --build failed");
  return built.stdout.trim().split("\n").pop();
}

/** Its environment: the renderer choice the program's window makes for itself on a machine without a GPU render node. */
export function floorEnv() {
  const renderNode = existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => name.startsWith("renderD"));
  return renderNode ? process.env : { WEBKIT_DISABLE_DMABUF_RENDERER: "1", ...process.env };
}
