// node --test native/tools/embed_assets.test.mjs
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync } from "node:zlib";
import {
  collectAssets,
  cppStringLiteral,
  mimeType,
  placeholderAssets,
  renderTable,
  writeIfChanged,
} from "./embed_assets.mjs";

const tool = join(dirname(fileURLToPath(import.meta.url)), "embed_assets.mjs");
const scratch = mkdtempSync(join(tmpdir(), "embed-assets-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

function site(name, files) {
  const root = join(scratch, name);
  for (const [path, content] of Object.entries(files)) {
    const full = join(root, path);
    mkdirSync(dirname(full), { recursive: true });
    writeFileSync(full, content);
  }
  return root;
}

// Reads back what cppStringLiteral wrote: quoted pieces with \" \\ \? and three-digit octal escapes.
function decodeLiterals(text) {
  const bytes = [];
  const pieces = text.match(/"(?:[^"\\]|\\.)*"/gs) ?? [];
  for (const piece of pieces) {
    const body = piece.slice(1, -1);
    for (let i = 0; i < body.length; i++) {
      if (body[i] !== "\\") {
        bytes.push(body.charCodeAt(i));
        continue;
      }
      const next = body[i + 1];
      if (/[0-7]/.test(next)) {
        bytes.push(parseInt(body.slice(i + 1, i + 4), 8));
        i += 3;
      } else {
        bytes.push(next.charCodeAt(0));
        i += 1;
      }
    }
  }
  return Buffer.from(bytes);
}

// Each table entry of a generated source: path, mime and the decoded body bytes.
function parseTable(source) {
  const bodies = new Map();
  for (const match of source.matchAll(/const unsigned char (kBody\d+)\[\] =\n((?: {4}".*"\n?)+?;?)(?=\n\n)/g)) {
    bodies.set(match[1], decodeLiterals(match[2]));
  }
  const rows = [...source.matchAll(/^ {4}\{"([^"]*)", "([^"]*)", (kBody\d+), sizeof\(\3\) - 1\},$/gm)];
  return rows.map(([, path, mime, body]) => ({ path, mime, bytes: brotliDecompressSync(bodies.get(body)) }));
}

function hashesOf(source) {
  return [...source.matchAll(/^ {4}"('sha256-[^']+')",$/gm)].map((m) => m[1]);
}

describe("cppStringLiteral", () => {
  it("round-trips every byte value and never forms a trigraph", () => {
    const all = Buffer.from([...Array(256).keys(), 0x3f, 0x3f, 0x3d, 0x01, 0x37, 0x00, 0x31]);
    const lines = cppStringLiteral(all, 20);
    assert.ok(lines.every((line) => line.length <= 22));
    assert.ok(lines.every((line) => !line.includes("??")));
    assert.deepEqual(decodeLiterals(lines.join("\n")), all);
  });

  it("writes an empty body as one empty literal", () => {
    assert.deepEqual(cppStringLiteral(Buffer.alloc(0)), ['""']);
  });
});

describe("collectAssets", () => {
  it("lists files from the site root, sorted by the bytes of their paths, without hidden ones", () => {
    const root = site("sorted", {
      "app.html": "<!doctype html>",
      "B.css": "b{}",
      "a/z.txt": "z",
      "\u{ff21}.txt": "fullwidth A",
      "\u{1f41d}.txt": "bee",
      ".vite/manifest.json": "{}",
      ".hidden": "x",
    });
    assert.deepEqual(
      collectAssets(root).map((a) => a.path),
      // UTF-8 puts U+FF21 (EF BC A1) before U+1F41D (F0 9F 90 9D); UTF-16 order would not.
      ["/B.css", "/a/z.txt", "/app.html", "/\u{ff21}.txt", "/\u{1f41d}.txt"],
    );
  });
});

describe("mimeType", () => {
  const cases = [
    ["/app.html", "text/html; charset=utf-8"],
    ["/assets/app-1.js", "text/javascript; charset=utf-8"],
    ["/sw.MJS", "text/javascript; charset=utf-8"],
    ["/assets/app.css", "text/css; charset=utf-8"],
    ["/manifest.webmanifest", "application/manifest+json"],
    ["/assets/sqlite3.wasm", "application/wasm"],
    ["/icons/icon-192.png", "image/png"],
    ["/robots.txt", "text/plain; charset=utf-8"],
    ["/LICENSE", "application/octet-stream"],
    ["/.env", "application/octet-stream"],
  ];
  for (const [path, mime] of cases) {
    it(`${path} is ${mime}`, () => assert.equal(mimeType(path), mime));
  }
});

describe("renderTable", () => {
  const root = site("render", {
    "app.html": '<!doctype html><div id="root"></div>',
    "assets/app.js": 'console.log("?? \\\\ \\"");\n',
    "assets/chunk.mjs": "export const x = 1;\n",
    "assets/app.css": "body{margin:0}",
    "icons/favicon-32.png": Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 255]),
    "empty.txt": "",
  });
  const assets = collectAssets(root);
  const source = renderTable(assets, "a test site");

  it("carries every file with its type and exact bytes, in path order", () => {
    const table = parseTable(source);
    assert.deepEqual(
      table.map((e) => e.path),
      assets.map((a) => a.path),
    );
    for (const [i, entry] of table.entries()) {
      assert.equal(entry.mime, mimeType(entry.path));
      assert.deepEqual(entry.bytes, assets[i].bytes, entry.path);
    }
  });

  it("hashes every script, and only scripts, as policy sources", () => {
    const scripts = assets.filter((a) => /\.m?js$/.test(a.path));
    assert.deepEqual(
      hashesOf(source),
      scripts.map((a) => `'sha256-${createHash("sha256").update(a.bytes).digest("base64")}'`),
    );
  });

  it("also hashes the scripts a page carries inside itself, each once", () => {
    const inline = 'document.documentElement.dataset.x = "1";';
    const pages = site("render-inline", {
      "app.html": `<!doctype html><script>${inline}</script><script type="module" src="/assets/app.js"></script><script></script>`,
      "other.html": `<script >${inline}</script>`,
      "assets/app.js": "export {};\n",
    });
    const sha = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
    assert.deepEqual(hashesOf(renderTable(collectAssets(pages), "a test site")), [sha(inline), sha("export {};\n")]);
  });

  it("is the same text for the same files", () => {
    assert.equal(renderTable(collectAssets(root), "a test site"), source);
  });

  it("answers an empty hash list when there are no scripts", () => {
    const placeholder = renderTable(placeholderAssets(), "stand-in");
    assert.match(placeholder, /script_hashes\(\) \{ return \{\}; \}/);
    assert.deepEqual(
      parseTable(placeholder).map((e) => e.path),
      ["/app.html"],
    );
  });
});

describe("writing the source", () => {
  it("leaves an unchanged file untouched", () => {
    const file = join(scratch, "out", "table.cpp");
    assert.equal(writeIfChanged(file, "one"), true);
    const past = Math.floor(Date.now() / 1000) - 60; // whole seconds: file times are not exact in ms
    utimesSync(file, past, past);
    assert.equal(writeIfChanged(file, "one"), false);
    assert.equal(Math.round(statSync(file).mtimeMs / 1000), past);
    assert.equal(writeIfChanged(file, "two"), true);
    assert.equal(readFileSync(file, "utf8"), "two");
  });

  it("refuses a folder without the app page", () => {
    const root = site("no-page", { "index.html": "<!doctype html>" });
    const run = spawnSync(process.execPath, [tool, root, join(scratch, "never.cpp")], { encoding: "utf8" });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /holds no app\.html/);
  });

  it("writes the stand-in table from the command line", () => {
    const out = join(scratch, "placeholder.cpp");
    const run = spawnSync(process.execPath, [tool, "--placeholder", out], { encoding: "utf8" });
    assert.equal(run.status, 0, run.stderr);
    assert.match(readFileSync(out, "utf8"), /"\/app\.html", "text\/html; charset=utf-8"/);
  });
});
