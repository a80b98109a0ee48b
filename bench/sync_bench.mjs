#!/usr/bin/env node
// Cloud sync figures for a desktop database of 5 MB and of 100 MB, against the local stand-in of
// the backend, beside copying the same file with `cp` and compressing it with `gzip -1`:
//
// - one upload pass as the desktop's sync engine makes it: `sync_snapshot` with `gzip: true` from
//   the headless shell (the copy compressed on the native side, as web/src/cloud/vault.ts asks for
//   it), upload to the bucket, `commit_vault`;
// - one download-and-replace as the desktop makes it: the file from the bucket, then its gzip stream
//   as it came to `sync_replace`, which unpacks it on the native side (web/src/cloud/vault.ts).
//
// Each pass is also timed step by step (the steps run back to back, so they add up to about the
// pass), beside the same file through `gzip -1` and `gunzip` alone, which tells the product's share
// from the machine's.
//
// Each figure is the median of the runs with its spread. Prints figures; asserts nothing.
//
//   node bench/sync_bench.mjs [--runs N] [--sizes 5,100]
import { execFileSync } from "node:child_process";
import { randomBytes, randomUUID } from "node:crypto";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { startStandin } from "../standin/server.mjs";
import { freshDataDir, startHeadless } from "../web/tests/browser/support/program.mjs";

const arg = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const RUNS = Number(arg("runs", "5"));
const SIZES_MB = arg("sizes", "5,100").split(",").map(Number);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)}`;
const figure = (label, xs) => console.log(`  ${label.padEnd(34)} ${median(xs).toFixed(0).padStart(6)} ms  (${spread(xs)})`);

async function time(work) {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

/** Figures by step name, each a list of runs. */
function steps() {
  const runs = new Map();
  return {
    async step(name, work) {
      const start = performance.now();
      const result = await work();
      if (!runs.has(name)) runs.set(name, []);
      runs.get(name).push(performance.now() - start);
      return result;
    },
    print() {
      for (const [name, xs] of runs) figure(`  ${name}`, xs);
    },
  };
}

async function command(app, name, body) {
  const raw = body instanceof Uint8Array;
  const response = await fetch(`${app.origin}/ipc/${name}`, {
    method: "POST",
    headers: { "X-Quillbee-Token": app.token, "Content-Type": raw ? "application/octet-stream" : "application/json" },
    body: raw ? body : JSON.stringify(body ?? {}),
  });
  if (!response.ok) throw new Error(`${name}: ${response.status} ${await response.text()}`);
  return (response.headers.get("content-type") ?? "").startsWith("application/octet-stream")
    ? new Uint8Array(await response.arrayBuffer())
    : response.json();
}

/** Notes with half-compressible text (hex of random bytes), until the file is about `mb` MB. */
async function fill(app, mb) {
  const chunk = 512 * 1024;
  const statements = [];
  for (let written = 0; written < mb * 1024 * 1024; written += chunk) {
    statements.push({ sql: "INSERT INTO notes (title, body) VALUES (?1, ?2)", params: ["Bench", randomBytes(chunk / 2).toString("hex")] });
    if (statements.length === 8) await command(app, "db_transaction", { statements: statements.splice(0) });
  }
  if (statements.length) await command(app, "db_transaction", { statements });
}

async function signedIn(standin) {
  const email = `bench-${randomUUID()}@bench.test`;
  const user = standin.createUser(email, "bench password 1");
  const r = await fetch(`${standin.origin}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { apikey: standin.key, "content-type": "application/json" },
    body: JSON.stringify({ email, password: "bench password 1" }),
  });
  const { access_token: token } = await r.json();
  return { uid: user.id, headers: { apikey: standin.key, authorization: `Bearer ${token}` } };
}

const standin = await startStandin({ webRoot: null });
const scratch = mkdtempSync(join(tmpdir(), "quillbee-sync-bench-"));
try {
  for (const mb of SIZES_MB) {
    const data = freshDataDir();
    const app = await startHeadless(data.dir);
    try {
      await fill(app, mb);
      await command(app, "db_select", { sql: "SELECT 1", params: [] });
      const dbFile = join(data.dir, "quillbee.sqlite3");
      const { uid, headers } = await signedIn(standin);
      let version = 0;
      const upload = [];
      const download = [];
      const copy = [];
      const up = steps();
      const down = steps();
      const tools = steps();
      let gzSize = 0;
      for (let run = 0; run < RUNS; run += 1) {
        let path = "";
        upload.push(
          await time(async () => {
            const gz = await up.step("snapshot and gzip (sync_snapshot)", () => command(app, "sync_snapshot", { gzip: true }));
            gzSize = gz.length;
            path = `${uid}/db/${String(version + 1).padStart(8, "0")}-${randomUUID()}.sqlite.gz`;
            await up.step("upload to the bucket", async () => {
              const put = await fetch(`${standin.origin}/storage/v1/object/vaults/${path}`, {
                method: "POST",
                headers: { ...headers, "content-type": "application/octet-stream", "x-upsert": "false" },
                body: gz,
              });
              if (!put.ok) throw new Error(await put.text());
            });
            version = await up.step("commit_vault", async () => {
              const commit = await fetch(`${standin.origin}/rest/v1/rpc/commit_vault`, {
                method: "POST",
                headers: { ...headers, "content-type": "application/json" },
                body: JSON.stringify({ expected: version, new_path: path, new_schema: 5, new_device: "Bench" }),
              });
              return commit.json();
            });
          }),
        );
        download.push(
          await time(async () => {
            const gz = await down.step("download from the bucket", async () => {
              const got = await fetch(`${standin.origin}/storage/v1/object/vaults/${path}`, { headers });
              return new Uint8Array(await got.arrayBuffer());
            });
            await down.step("unpack and replace (sync_replace)", () => command(app, "sync_replace", gz));
          }),
        );
        const target = join(scratch, "copy.sqlite3");
        copy.push(
          await time(async () => {
            execFileSync("cp", [dbFile, target]);
            execFileSync("gzip", ["-1", "-f", "-k", target]);
          }),
        );
        await tools.step("gzip -1 alone", () => execFileSync("gzip", ["-1", "-f", "-k", target]));
        await tools.step("gunzip alone", () => execFileSync("gunzip", ["-f", "-k", `${target}.gz`]));
      }
      console.log(`${mb} MB database (gzip ${(gzSize / 1048576).toFixed(1)} MB, file on disk ${(statSync(dbFile).size / 1048576).toFixed(1)} MB):`);
      figure("upload pass (snapshot+gzip+put+commit)", upload);
      up.print();
      figure("download and replace", download);
      down.print();
      figure("cp + gzip -1 of the same file", copy);
      tools.print();
      console.log(`  ratio upload / copy-and-compress:  ${(median(upload) / median(copy)).toFixed(2)}×`);
      console.log(`  ratio download / copy-and-compress: ${(median(download) / median(copy)).toFixed(2)}×`);
    } finally {
      await app.stop();
      data.remove();
    }
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
  await standin.close();
}
