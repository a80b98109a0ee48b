// How the web edition's database workers are built. Vite builds a worker found as
// `new Worker(new URL(...))` as a program of its own, with its own copy of every module it uses:
// the engine's script would ship twice, once for the worker and once for the page's fallback
// (browsers without module workers). Built instead as more entries of the application's own
// build, the workers share the application's chunks, the engine's among them.

import { resolve } from "node:path";
import type { Plugin } from "vite";
import { workerNameFor } from "../src/data/web/workerName.ts";

/** The import that answers the database worker script's address (`import url from "virtual:database-worker-url"`). */
export const WORKER_URL_MODULE = "virtual:database-worker-url";
/** The import that answers the address of the helper that stores the copy of an older file. */
export const COPY_WORKER_URL_MODULE = "virtual:store-copy-worker-url";

/** The name the build gives a worker's script: its file's name, without the extension. */
const chunkNameOf = (entry: string) => entry.slice(entry.lastIndexOf("/") + 1).replace(/\.ts$/, "");

/** Whether a built file is one of the workers' scripts (named `<chunk name>-<hash>.js`). */
export function isWorkerScript(fileName: string, chunkNames: readonly string[]): boolean {
  const base = fileName.slice(fileName.lastIndexOf("/") + 1);
  return chunkNames.some((name) => base.startsWith(`${name}-`));
}

/** Each worker's script, by the import that answers its address. */
export function databaseWorkerPlugin(entries: Record<string, string>): Plugin {
  let serving = false;
  const resolved = new Map(Object.entries(entries).map(([id, entry]) => [`\0${id}`, resolve(entry)]));
  const chunkNames = [...resolved.values()].map(chunkNameOf);
  return {
    name: "quillbee-database-worker",
    config: () => ({
      build: {
        modulePreload: {
          // The build preloads what a script's later imports need by adding links to the document;
          // a worker has none, so its imports fetch their own.
          resolveDependencies: (_file, deps, { hostId }) => (isWorkerScript(hostId, chunkNames) ? [] : deps),
        },
      },
    }),
    configResolved(config) {
      serving = config.command === "serve";
    },
    resolveId(id) {
      return id in entries ? `\0${id}` : null;
    },
    load(id) {
      const entry = resolved.get(id);
      if (!entry) return null;
      // The development server serves each module as it is: the worker loads its source file.
      if (serving) return `export default new URL(${JSON.stringify(`/@fs${entry}`)}, import.meta.url).href;`;
      const ref = this.emitFile({ type: "chunk", id: entry, name: chunkNameOf(entry) });
      return `export default import.meta.ROLLUP_FILE_URL_${ref};`;
    },
    generateBundle(_options, bundle) {
      for (const entry of resolved.values()) {
        const worker = Object.values(bundle).find((c) => c.type === "chunk" && c.facadeModuleId === entry);
        if (!worker || worker.type !== "chunk") continue;
        const pages = workerLoadsPageEntry(bundle, worker.fileName);
        if (pages) this.error(`The worker ${worker.fileName} would run the page's start-up script ${pages}: it has no document.`);
      }
    },
  };
}

type Bundle = Parameters<NonNullable<Extract<Plugin["generateBundle"], (...args: never[]) => unknown>>>[1];

/** The first entry chunk of a page among what the worker's script loads, or null. */
export function workerLoadsPageEntry(bundle: Bundle, start: string): string | null {
  const seen = new Set<string>();
  const visit = (file: string): string | null => {
    if (seen.has(file)) return null;
    seen.add(file);
    const chunk = bundle[file];
    if (!chunk || chunk.type !== "chunk") return null;
    if (file !== start && chunk.isEntry) return file;
    for (const next of [...chunk.imports, ...chunk.dynamicImports]) {
      const found = visit(next);
      if (found) return found;
    }
    return null;
  };
  return visit(start);
}

/** The text in SQLite's script that starts the helper worker of its origin-private file system. */
export const OPFS_PROXY_URL = 'new URL("sqlite3-opfs-async-proxy.js", import.meta.url)';

/**
 * SQLite's script names the helper worker of its origin-private file system storage, so every build
 * ships that worker's script. The web edition never uses that storage (the database lives in memory
 * and is saved to IndexedDB), and the engine never starts it: it needs a cross-origin-isolated page,
 * which this one is not. The helper's address is replaced by a failure, which the engine meets only
 * where it would have failed to install that storage anyway.
 */
export function withoutOpfsProxy(): Plugin {
  return {
    name: "quillbee-without-opfs-proxy",
    apply: "build",
    transform(code, id) {
      if (!/@sqlite\.org[\\/]sqlite-wasm[\\/]dist[\\/]sqlite3-bundler-friendly/.test(id)) return null;
      if (!code.includes(OPFS_PROXY_URL)) this.error(`SQLite's script no longer starts its storage helper as ${OPFS_PROXY_URL}: check what it ships now.`);
      return { code: code.split(OPFS_PROXY_URL).join('(() => { throw new Error("This page keeps no origin-private file system storage."); })()'), map: null };
    },
  };
}

/** The plain script in the app page's head that starts the database worker (public/start-database.js). */
export const START_DATABASE_SCRIPT = "/start-database.js";

/** HTML-escapes a value for an attribute in double quotes. */
const attribute = (value: string) => value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");

/** The database worker as the page's head starts it: its script's address, its name, and the key of the file the head reads for it. */
export interface HeadWorker {
  script: string;
  name: string;
  read: string | null;
}

/**
 * The app page with the database worker's start in its head, ahead of every other script: a meta
 * naming the worker's script and name (and the file the head reads for it), and the plain script
 * that reads it and starts the worker.
 */
export function withDatabaseWorkerStart(html: string, worker: HeadWorker): string {
  const read = worker.read ? ` data-read="${attribute(worker.read)}"` : "";
  const tags =
    `<meta name="quillbee-database-worker" content="${attribute(worker.script)}" data-name="${attribute(worker.name)}"${read} />\n    ` +
    `<script src="${START_DATABASE_SCRIPT}"></script>\n    `;
  const at = html.search(/<script[\s>]/);
  if (at < 0 || at > html.indexOf("</head>")) return html.replace("</head>", `${tags}</head>`);
  return html.slice(0, at) + tags + html.slice(at);
}

/**
 * Starts the database worker from the web edition's app page head (`entry`: its script's source; `read`:
 * the key of the file the head reads for it, where the page knows it before its modules run), so that
 * it no longer waits for the page's modules to arrive and run. The page takes the worker over, or
 * starts its own when it wants another one.
 */
export function databaseWorkerFromHead(entry: string, read: string | null): Plugin {
  const workerEntry = resolve(entry);
  return {
    name: "quillbee-database-worker-from-head",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html, ctx) {
        if (!ctx.bundle || !ctx.filename.endsWith("app.html")) return html;
        const worker = Object.values(ctx.bundle).find((c) => c.type === "chunk" && c.facadeModuleId === workerEntry);
        if (!worker) throw new Error(`The database worker's script (${entry}) is not in the build.`);
        return withDatabaseWorkerStart(html, { script: `/${worker.fileName}`, name: workerNameFor(read, true), read });
      },
    },
  };
}
