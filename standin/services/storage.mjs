// The storage bucket `vaults`: upload (never overwrites), list with the real 200-entry cap and an
// offset, download and remove. Each user reaches only the folder named by their own id; others'
// files are invisible, as the bucket's row rules make them.

import { randomUUID } from "node:crypto";
import { jsonBody, sendBytes, sendJson } from "../lib/http.mjs";

export const LIST_CAP = 200;
const BUCKET = "vaults";

function storageError(res, status, statusCode, error, message) {
  sendJson(res, status, { statusCode: String(statusCode), error, message });
}

/** Whether a user may touch a path: it lies in their own folder and names no parent. */
export function ownsPath(userId, path) {
  const parts = String(path).split("/");
  return parts.length >= 2 && parts[0] === userId && !parts.some((p) => p === "" || p === "." || p === "..");
}

function decodePath(raw) {
  try {
    return decodeURIComponent(raw);
  } catch {
    return null;
  }
}

export function createStorageService(ctx) {
  const { state, auth, now } = ctx;
  /** Downloads to hold open: each is taken by the next download whose path it matches. */
  const holds = [];
  /** Test-only faults of the line, each taken by the next request whose path it matches. */
  const cuts = [];
  const lostReplies = [];

  /**
   * Holds the next download of a path that `matches` (a predicate, default: any) open until
   * `release()`: `reached` settles once the request has arrived, so a test can act while the
   * file is on its way. The answer then carries the object as it is at release time.
   */
  function holdNextDownload(matches = () => true) {
    let arrived = () => {};
    let release = () => {};
    const reached = new Promise((done) => (arrived = done));
    const open = new Promise((done) => (release = done));
    holds.push({ matches, arrived, open });
    return { reached, release };
  }

  /**
   * Test-only: the next download of a path that `matches` arrives short, its first `keepBytes`
   * only, and announces no length (the connection simply ends), as a line that drops mid-file
   * leaves it. The stored file is unchanged.
   */
  function cutNextDownload(matches = () => true, keepBytes = 64) {
    cuts.push({ matches, keepBytes });
  }

  /**
   * Test-only: the next upload of a path that `matches` is stored, but its reply never comes
   * (the connection drops instead). `stored` settles with the path once it is stored.
   */
  function loseNextUploadReply(matches = () => true) {
    let stored = () => {};
    const done = new Promise((resolve) => (stored = resolve));
    lostReplies.push({ matches, stored });
    return { stored: done };
  }

  /** The entries directly inside a folder: files with their record, sub-folders with a null id. */
  function listFolder(prefix) {
    const base = prefix.replace(/\/+$/, "");
    const start = base === "" ? "" : `${base}/`;
    const files = [];
    const folders = new Set();
    for (const [path, object] of state.objects) {
      if (!path.startsWith(start)) continue;
      const rest = path.slice(start.length);
      const slash = rest.indexOf("/");
      if (slash >= 0) folders.add(rest.slice(0, slash));
      else files.push({ name: rest, object });
    }
    return [
      ...[...folders].map((name) => ({ name, id: null, updated_at: null, created_at: null, last_accessed_at: null, metadata: null })),
      ...files.map(({ name, object }) => ({
        name,
        id: object.id,
        updated_at: object.createdAt,
        created_at: object.createdAt,
        last_accessed_at: object.createdAt,
        metadata: { size: object.bytes.length, mimetype: object.contentType },
      })),
    ];
  }

  return {
    name: "storage",
    listFolder,
    holdNextDownload,
    cutNextDownload,
    loseNextUploadReply,
    async handle(req, res, url, body) {
      if (!url.pathname.startsWith("/storage/v1/")) return false;
      const route = url.pathname.slice("/storage/v1".length);
      const user = auth.userOf(req);
      if (!user) {
        storageError(res, 400, 403, "Unauthorized", "invalid signature");
        return true;
      }

      if (req.method === "POST" && route === `/object/list/${BUCKET}`) {
        const input = jsonBody(body) ?? {};
        const prefix = String(input.prefix ?? "");
        if (prefix.split("/")[0] !== user.id) {
          sendJson(res, 200, []);
          return true;
        }
        const limit = Math.min(Math.max(Number(input.limit) || 100, 0), LIST_CAP);
        const offset = Math.max(Number(input.offset) || 0, 0);
        const column = input.sortBy?.column === "created_at" ? "created_at" : "name";
        const descending = String(input.sortBy?.order ?? "asc").toLowerCase() === "desc";
        const entries = listFolder(prefix).sort((a, b) => {
          const x = String(a[column] ?? "");
          const y = String(b[column] ?? "");
          const order = x < y ? -1 : x > y ? 1 : 0;
          return descending ? -order : order;
        });
        sendJson(res, 200, entries.slice(offset, offset + limit));
        return true;
      }

      if (req.method === "DELETE" && route === `/object/${BUCKET}`) {
        const input = jsonBody(body) ?? {};
        const removed = [];
        for (const path of Array.isArray(input.prefixes) ? input.prefixes : []) {
          if (!ownsPath(user.id, path)) continue;
          const object = state.objects.get(path);
          if (!object) continue;
          state.objects.delete(path);
          removed.push({ name: path, id: object.id, bucket_id: BUCKET });
        }
        sendJson(res, 200, removed);
        return true;
      }

      const objectPrefix = `/object/${BUCKET}/`;
      const authenticatedPrefix = `/object/authenticated/${BUCKET}/`;
      const raw = route.startsWith(objectPrefix)
        ? route.slice(objectPrefix.length)
        : route.startsWith(authenticatedPrefix)
          ? route.slice(authenticatedPrefix.length)
          : null;
      const path = raw === null ? null : decodePath(raw);
      if (path === null) {
        storageError(res, 400, 404, "not_found", "Bucket not found");
        return true;
      }

      if (req.method === "POST" || req.method === "PUT") {
        if (!ownsPath(user.id, path)) {
          storageError(res, 400, 403, "Unauthorized", "new row violates row-level security policy");
          return true;
        }
        const upsert = req.method === "PUT" || req.headers["x-upsert"] === "true";
        if (state.objects.has(path) && !upsert) {
          storageError(res, 400, 409, "Duplicate", "The resource already exists");
          return true;
        }
        const object = {
          id: randomUUID(),
          // The request's body is this request's own buffer: kept as it is, not copied again.
          bytes: Buffer.isBuffer(body) ? body : Buffer.from(body ?? []),
          contentType: req.headers["content-type"] ?? "application/octet-stream",
          // What the upload asked caches to do with the file; the storage serves it with the file.
          cacheControl: req.headers["cache-control"] ?? null,
          createdAt: new Date(now()).toISOString(),
        };
        state.objects.set(path, object);
        const lost = lostReplies.findIndex((l) => l.matches(path));
        if (lost >= 0) {
          const [fault] = lostReplies.splice(lost, 1);
          res.socket?.destroy();
          fault.stored(path);
          return true;
        }
        sendJson(res, 200, { Key: `${BUCKET}/${path}`, Id: object.id });
        return true;
      }

      if (req.method === "GET") {
        const held = holds.findIndex((h) => h.matches(path));
        if (held >= 0) {
          const [hold] = holds.splice(held, 1);
          hold.arrived();
          await hold.open;
        }
        const object = ownsPath(user.id, path) ? state.objects.get(path) : undefined;
        if (!object) {
          storageError(res, 400, 404, "not_found", "Object not found");
          return true;
        }
        const cut = cuts.findIndex((c) => c.matches(path));
        if (cut >= 0) {
          const [fault] = cuts.splice(cut, 1);
          // Written past the server's own framing: a reply whose end is the connection's end.
          const head = [
            "HTTP/1.1 200 OK",
            `Content-Type: ${object.contentType}`,
            `Access-Control-Allow-Origin: ${req.headers.origin ?? "*"}`,
            "Vary: Origin",
            "Connection: close",
          ];
          res.socket?.end(Buffer.concat([Buffer.from(`${head.join("\r\n")}\r\n\r\n`), object.bytes.subarray(0, fault.keepBytes)]));
          return true;
        }
        sendBytes(res, object.bytes, object.contentType, object.cacheControl ? { "Cache-Control": object.cacheControl } : {});
        return true;
      }

      storageError(res, 405, 405, "method_not_allowed", "Method not allowed");
      return true;
    },
  };
}
