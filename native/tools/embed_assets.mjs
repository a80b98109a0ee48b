#!/usr/bin/env node
// Turns the built web interface into a C++ source file: a table, sorted by path, of every file with its
// MIME type and brotli-compressed bytes, and the 'sha256-…' hash of every script for the page policy
// (script files, and the scripts a page carries inside itself).
//
//   node embed_assets.mjs <dist folder> <output .cpp>
//   node embed_assets.mjs --placeholder <output .cpp>     (one stand-in page, for builds without the web)
//
// The output depends only on the files' paths and bytes, and is written only when it changed, so an
// unchanged interface never makes the program recompile.
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

const MIME_TYPES = new Map([
  [".html", "text/html; charset=utf-8"],
  [".js", "text/javascript; charset=utf-8"],
  [".mjs", "text/javascript; charset=utf-8"],
  [".css", "text/css; charset=utf-8"],
  [".json", "application/json"],
  [".map", "application/json"],
  [".webmanifest", "application/manifest+json"],
  [".txt", "text/plain; charset=utf-8"],
  [".xml", "application/xml"],
  [".svg", "image/svg+xml"],
  [".png", "image/png"],
  [".jpg", "image/jpeg"],
  [".jpeg", "image/jpeg"],
  [".gif", "image/gif"],
  [".webp", "image/webp"],
  [".avif", "image/avif"],
  [".ico", "image/x-icon"],
  [".wasm", "application/wasm"],
  [".woff", "font/woff"],
  [".woff2", "font/woff2"],
  [".ttf", "font/ttf"],
  [".otf", "font/otf"],
  [".mp3", "audio/mpeg"],
  [".ogg", "audio/ogg"],
  [".wav", "audio/wav"],
  [".mp4", "video/mp4"],
  [".webm", "video/webm"],
  [".pdf", "application/pdf"],
]);

const SCRIPT_EXTENSIONS = new Set([".js", ".mjs"]);

export const PLACEHOLDER_PAGE =
  '<!doctype html>\n<html lang="en">\n<head><meta charset="UTF-8" /><title>Quillbee</title></head>\n' +
  '<body><div id="root"><p>This build of Quillbee carries no interface ' +
  "(it was configured with QUILLBEE_SKIP_WEB_BUILD).</p></div></body>\n</html>\n";

function extensionOf(path) {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot).toLowerCase() : "";
}

export function mimeType(path) {
  return MIME_TYPES.get(extensionOf(path)) ?? "application/octet-stream";
}

export function isScript(path) {
  return SCRIPT_EXTENSIONS.has(extensionOf(path));
}

/** The text of every script a page carries inside itself (a script element without a source). */
export function inlineScripts(html) {
  const scripts = [];
  for (const [, attributes, text] of html.matchAll(/<script(\s[^>]*)?>([\s\S]*?)<\/script\s*>/gi)) {
    if (/\ssrc\s*=/i.test(attributes ?? "") || text.length === 0) continue;
    scripts.push(text);
  }
  return scripts;
}

/** The policy source that admits exactly these bytes as a script. */
export function scriptHash(bytes) {
  return `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;
}

function compareBytes(a, b) {
  return Buffer.compare(Buffer.from(a, "utf8"), Buffer.from(b, "utf8"));
}

/**
 * Every file under the folder as {path, bytes}, path absolute from the site root ("/app.html"),
 * sorted by the path's bytes (the order the C++ side searches in). Hidden files and folders are
 * build bookkeeping, not site content, and are left out.
 */
export function collectAssets(root) {
  const assets = [];
  const walk = (dir, prefix) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      if (entry.name.startsWith(".")) continue;
      const full = join(dir, entry.name);
      const path = `${prefix}/${entry.name}`;
      if (entry.isDirectory()) walk(full, path);
      else if (entry.isFile()) assets.push({ path, bytes: readFileSync(full) });
    }
  };
  walk(root, "");
  return assets.sort((a, b) => compareBytes(a.path, b.path));
}

export function placeholderAssets() {
  return [{ path: "/app.html", bytes: Buffer.from(PLACEHOLDER_PAGE, "utf8") }];
}

export function compress(path, bytes) {
  const mime = mimeType(path);
  const text = mime.startsWith("text/") || mime.includes("json") || mime.includes("xml");
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
}

/**
 * Bytes as C++ narrow string literal text. Octal escapes always have three digits, so a digit that
 * follows cannot extend them; '?' is escaped so no trigraph can form.
 */
export function cppStringLiteral(bytes, lineWidth = 96) {
  const lines = [];
  let line = "";
  for (const byte of bytes) {
    let piece;
    if (byte === 0x22) piece = '\\"';
    else if (byte === 0x5c) piece = "\\\\";
    else if (byte === 0x3f) piece = "\\?";
    else if (byte >= 0x20 && byte < 0x7f) piece = String.fromCharCode(byte);
    else piece = "\\" + byte.toString(8).padStart(3, "0");
    if (line.length + piece.length > lineWidth) {
      lines.push(`"${line}"`);
      line = "";
    }
    line += piece;
  }
  lines.push(`"${line}"`);
  return lines;
}

function quoted(text) {
  return cppStringLiteral(Buffer.from(text, "utf8"), Number.MAX_SAFE_INTEGER)[0];
}

/** The C++ source for a list of {path, bytes} sorted by path. */
export function renderTable(assets, origin) {
  const entries = assets.map((asset) => ({ ...asset, packed: compress(asset.path, asset.bytes) }));
  // Script files, and the scripts the pages carry inside themselves, each admitted once.
  const scripts = entries.flatMap((e) => {
    if (isScript(e.path)) return [e.bytes];
    if (mimeType(e.path).startsWith("text/html")) return inlineScripts(Buffer.from(e.bytes).toString("utf8"));
    return [];
  });
  const hashes = [...new Set(scripts.map((bytes) => scriptHash(bytes)))];
  const original = entries.reduce((n, e) => n + e.bytes.length, 0);
  const packed = entries.reduce((n, e) => n + e.packed.length, 0);

  const out = [];
  out.push(`// Generated by native/tools/embed_assets.mjs from ${origin}. Do not edit.`);
  out.push(`// files: ${entries.length}, bytes: ${original}, compressed: ${packed}, scripts: ${hashes.length}`);
  out.push('#include "shell/assets.h"');
  out.push("");
  out.push("namespace quillbee::shell {");
  out.push("namespace {");
  out.push("");
  entries.forEach((entry, index) => {
    // (a backslash would continue the comment onto the next line)
    out.push(`// ${entry.path.replace(/[^\x20-\x5b\x5d-\x7e]/g, "?")}`);
    out.push(`const unsigned char kBody${index}[] =`);
    const literal = cppStringLiteral(entry.packed);
    literal.forEach((text, i) => out.push(`    ${text}${i === literal.length - 1 ? ";" : ""}`));
    out.push("");
  });
  out.push("const EmbeddedAsset kAssets[] = {");
  entries.forEach((entry, index) => {
    out.push(`    {${quoted(entry.path)}, ${quoted(mimeType(entry.path))}, kBody${index}, sizeof(kBody${index}) - 1},`);
  });
  out.push("};");
  if (hashes.length > 0) {
    out.push("");
    out.push("const std::string_view kScriptHashes[] = {");
    for (const hash of hashes) out.push(`    ${quoted(hash)},`);
    out.push("};");
  }
  out.push("");
  out.push("}  // namespace");
  out.push("");
  out.push("std::span<const EmbeddedAsset> embedded_assets() { return kAssets; }");
  out.push("");
  out.push(
    hashes.length > 0
      ? "std::span<const std::string_view> script_hashes() { return kScriptHashes; }"
      : "std::span<const std::string_view> script_hashes() { return {}; }",
  );
  out.push("");
  out.push("}  // namespace quillbee::shell");
  out.push("");
  return out.join("\n");
}

/** Writes the file only when its content differs; answers whether it wrote. */
export function writeIfChanged(file, text) {
  const bytes = Buffer.from(text, "utf8");
  try {
    if (readFileSync(file).equals(bytes)) return false;
  } catch {
    // missing: write it
  }
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, bytes);
  return true;
}

function main(argv) {
  const usage = "usage: embed_assets.mjs <dist folder> <output .cpp> | --placeholder <output .cpp>";
  if (argv.length !== 2) throw new Error(usage);
  const [source, output] = argv;
  let text;
  if (source === "--placeholder") {
    text = renderTable(placeholderAssets(), "a stand-in page (QUILLBEE_SKIP_WEB_BUILD)");
  } else {
    const assets = collectAssets(resolve(source));
    if (!assets.some((a) => a.path === "/app.html")) throw new Error(`${source} holds no app.html: build the interface first`);
    text = renderTable(assets, "the built web interface");
  }
  const wrote = writeIfChanged(resolve(output), text);
  console.log(`${wrote ? "wrote" : "unchanged"} ${output}`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    console.error(`embed_assets: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
