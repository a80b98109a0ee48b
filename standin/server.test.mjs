// The stand-in's command line: the built web edition it serves on its own origin, so that an account
// can be made on its sign-up page.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

const SERVER = fileURLToPath(new URL("./server.mjs", import.meta.url));
const folders = [];
after(() => folders.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

/** `node server.mjs ...args` until its address is printed; answers it, its standard error and a stop. */
async function startServer(args) {
  const child = spawn(process.execPath, [SERVER, "--port", "0", ...args], { stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const line = await new Promise((done, failed) => {
    createInterface({ input: child.stdout }).once("line", done);
    child.once("exit", (code) => failed(new Error(`the stand-in ended (${code}): ${stderr}`)));
  });
  // What it serves is said on standard error after the address.
  const said = /serving the web edition|no built web edition/;
  if (!said.test(stderr)) await new Promise((done) => child.stderr.on("data", () => said.test(stderr) && done()));
  const origin = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line)?.[1];
  assert.ok(origin, line);
  return {
    origin,
    stderr: () => stderr,
    stop: () => new Promise((done) => (child.once("exit", done), child.kill("SIGTERM"))),
  };
}

function webFolder(files) {
  const dir = mkdtempSync(join(tmpdir(), "standin-web-"));
  folders.push(dir);
  for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
  return dir;
}

test("--web serves a built web edition, its sign-up page included", async () => {
  const server = await startServer(["--web", webFolder({ "app.html": "<title>the app page</title>" })]);
  try {
    for (const path of ["/signup", "/login", "/app", "/app/courses"]) {
      const answer = await fetch(server.origin + path);
      assert.equal(answer.status, 200, path);
      assert.equal(await answer.text(), "<title>the app page</title>", path);
    }
    assert.match(server.stderr(), /serving the web edition from .*\(sign up at http:\/\/127\.0\.0\.1:\d+\/signup\)/);
  } finally {
    await server.stop();
  }
});

test("a folder without a built edition is named, and its pages are not found", async () => {
  const server = await startServer(["--web", webFolder({})]);
  try {
    assert.equal((await fetch(`${server.origin}/signup`)).status, 404);
    assert.match(server.stderr(), /no built web edition in .*npm run build:web/);
  } finally {
    await server.stop();
  }
});
