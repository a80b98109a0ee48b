// The web edition's material files: chosen in the browser, kept in the signed-in account's storage
// bucket under the owner's own folder, and cached on this device so that each is downloaded once.
//
// Nothing uploaded may ever render as a page of the application: an object URL has the page's own
// origin, so an uploaded .html, .xhtml or .svg opened as itself would run script with the signed-in
// session. Every blob the page makes therefore gets a type chosen by the file's kind (PDF, the image
// types, plain text) and any other kind is opaque bytes that are downloaded, never opened.

import { extensionOf, kindFor, sanitize, type FileKind } from "../lib/fileNames";
import type { PickFileOptions } from "./webEdition";

export { kindFor, sanitize };

/** 50 MB: the largest file the account's storage takes; a file of exactly this size is accepted. */
export const MAX_FILE_BYTES = 52_428_800;
export const FILES_BUCKET = "vaults";
export const CLOUD_PREFIX = "cloud:";
/** How long a download link's URL lives after its click. */
export const DOWNLOAD_URL_LIFETIME_MS = 60_000;

export const webFileTexts = {
  signIn: "Sign in to add files.",
  tooLarge: (name: string) => `“${name}” is larger than 50 MB.`,
  uploadFailed: (message: string) => `Upload failed: ${message}`,
  desktopOnly: "This file was added in the desktop app and lives only on that computer.",
  downloadFailed: "Couldn’t download this file.",
  offline: "You’re offline and this file isn’t on this device yet.",
  pickGone: "That file is no longer available. Choose it again.",
};

/**
 * What the storage is asked to keep with an uploaded file of the account, so that it is served as
 * not to be stored by any cache on the way. The storage client sends the option as
 * "max-age={value}", so the header reads "max-age=0, no-store".
 */
export const UPLOAD_CACHE_CONTROL = "0, no-store";

/** The part of the hosted storage client the files use: the shape of `storage.from(bucket)`. */
export interface StorageBucket {
  upload(
    path: string,
    body: Blob,
    options: { contentType: string; upsert: boolean; cacheControl: string },
  ): Promise<{ error: { message: string } | null }>;
  download(path: string): Promise<{ data: Blob | null; error: { message: string } | null }>;
  remove(paths: string[]): Promise<{ error: { message: string } | null }>;
}

export interface StorageClient {
  from(bucket: string): StorageBucket;
}

/** The device cache (the browser database's key-value store). */
export interface KeyValueCache {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
}

export interface ImportedMaterial {
  storedPath: string;
  originalName: string;
  sizeBytes: number;
  kind: FileKind;
}

export interface WebFilesDeps {
  storage: StorageClient;
  cache: KeyValueCache;
  online?: () => boolean;
  randomUUID?: () => string;
  /** Opens a URL in a new tab without an opener. */
  openWindow?: (url: string) => void;
  createObjectURL?: (blob: Blob) => string;
  revokeObjectURL?: (url: string) => void;
  document?: Document;
  setTimeout?: (run: () => void, ms: number) => unknown;
}

const IMAGE_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  heic: "image/heic",
  tiff: "image/tiff",
};

/** The only types a blob of a stored file is given; none of them is a document that runs script. */
export function blobTypeFor(name: string): string {
  switch (kindFor(name)) {
    case "pdf":
      return "application/pdf";
    case "image":
      return IMAGE_TYPES[extensionOf(name)] ?? "application/octet-stream";
    case "text":
      return "text/plain;charset=utf-8";
    default:
      return "application/octet-stream";
  }
}

/** Whether the browser may show a stored file itself; every other kind is downloaded. */
export function opensInBrowser(name: string): boolean {
  return blobTypeFor(name) !== "application/octet-stream";
}

/** The file name inside a storage path "{owner}/files/{uuid}-{name}". */
export function storedName(storagePath: string): string {
  const file = storagePath.slice(storagePath.lastIndexOf("/") + 1);
  return /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}-/i.test(file) ? file.slice(37) : file;
}

export function createWebFiles(deps: WebFilesDeps) {
  const online = deps.online ?? (() => typeof navigator === "undefined" || navigator.onLine !== false);
  const randomUUID = deps.randomUUID ?? (() => crypto.randomUUID());
  const openWindow = deps.openWindow ?? ((url: string) => void window.open(url, "_blank", "noopener"));
  const createObjectURL = deps.createObjectURL ?? ((blob: Blob) => URL.createObjectURL(blob));
  const revokeObjectURL = deps.revokeObjectURL ?? ((url: string) => URL.revokeObjectURL(url));
  const doc = () => deps.document ?? document;
  const later = deps.setTimeout ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const bucket = () => deps.storage.from(FILES_BUCKET);

  let owner: string | null = null;
  let picks = 0;
  const picked = new Map<string, File>();
  const urls = new Map<string, Promise<string>>();

  const cacheKey = (storagePath: string) => `file:${owner}:${storagePath}`;

  /** The storage path of a stored path, once it is known to be the account's and someone is signed in. */
  function cloudPath(path: string): string {
    if (!path.startsWith(CLOUD_PREFIX)) throw webFileTexts.desktopOnly;
    if (!owner) throw webFileTexts.signIn;
    return path.slice(CLOUD_PREFIX.length);
  }

  async function bytesOf(path: string): Promise<{ bytes: ArrayBuffer; name: string }> {
    const storagePath = cloudPath(path);
    const name = storedName(storagePath);
    const key = cacheKey(storagePath);
    let cached: unknown = null;
    try {
      cached = await deps.cache.get(key);
    } catch {
      // an unreadable cache is a cache miss
    }
    if (cached instanceof ArrayBuffer) return { bytes: cached, name };
    if (ArrayBuffer.isView(cached)) return { bytes: copyOf(cached), name };
    let data: Blob | null = null;
    try {
      const reply = await bucket().download(storagePath);
      if (!reply.error) data = reply.data;
    } catch {
      // told as a failed download below
    }
    if (!data) throw online() ? webFileTexts.downloadFailed : webFileTexts.offline;
    const bytes = await data.arrayBuffer();
    await deps.cache.set(key, bytes).catch(() => {});
    return { bytes, name };
  }

  /** A blob typed by the file's kind, whatever type the storage or the browser gave it. */
  const typedBlob = (bytes: ArrayBuffer, name: string) => new Blob([bytes], { type: blobTypeFor(name) });

  function downloadBlob(name: string, blob: Blob): void {
    const url = createObjectURL(blob);
    const link = doc().createElement("a");
    link.href = url;
    link.download = name;
    link.rel = "noopener";
    link.style.display = "none";
    doc().body.appendChild(link);
    link.click();
    link.remove();
    later(() => revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
  }

  /** The chosen file, forgotten as it is handed over. */
  function takePicked(token: string): File {
    const file = picked.get(token);
    if (!file) throw webFileTexts.pickGone;
    picked.delete(token);
    return file;
  }

  function webFileUrl(path: string): Promise<string> {
    let url = urls.get(path);
    if (!url) {
      url = bytesOf(path).then(({ bytes, name }) => createObjectURL(typedBlob(bytes, name)));
      // A failed read is tried again next time; a made URL lives as long as the page.
      url.catch(() => urls.delete(path));
      urls.set(path, url);
    }
    return url;
  }

  return {
    MAX_FILE_BYTES,
    kindFor,
    sanitize,

    setFileOwner(id: string | null): void {
      owner = id && id.trim() ? id : null;
    },

    pickWebFiles({ multiple = false, extensions }: PickFileOptions = {}): Promise<string[]> {
      return new Promise((resolve) => {
        const input = doc().createElement("input");
        input.type = "file";
        input.multiple = multiple;
        if (extensions && extensions.length) input.accept = extensions.map((e) => `.${e.replace(/^\./, "")}`).join(",");
        input.style.display = "none";
        const done = (tokens: string[]) => {
          input.remove();
          resolve(tokens);
        };
        input.addEventListener("change", () => {
          const tokens = [...(input.files ?? [])].map((file) => {
            const token = `web-pick:${++picks}`;
            picked.set(token, file);
            return token;
          });
          done(tokens);
        });
        input.addEventListener("cancel", () => done([]));
        doc().body.appendChild(input);
        input.click();
      });
    },

    takePicked,

    async importWebFile(token: string): Promise<ImportedMaterial> {
      if (!owner) throw webFileTexts.signIn;
      const file = takePicked(token);
      if (file.size > MAX_FILE_BYTES) throw webFileTexts.tooLarge(file.name);
      const storagePath = `${owner}/files/${randomUUID()}-${sanitize(file.name)}`;
      let failure: string | null = null;
      try {
        const { error } = await bucket().upload(storagePath, file, {
          contentType: file.type || "application/octet-stream",
          upsert: false,
          cacheControl: UPLOAD_CACHE_CONTROL,
        });
        if (error) failure = error.message;
      } catch (e) {
        failure = e instanceof Error ? e.message : String(e);
      }
      if (failure !== null) throw webFileTexts.uploadFailed(failure);
      try {
        await deps.cache.set(cacheKey(storagePath), await file.arrayBuffer());
      } catch {
        // the file is in the account; this device downloads it when it is first opened
      }
      return { storedPath: CLOUD_PREFIX + storagePath, originalName: file.name, sizeBytes: file.size, kind: kindFor(file.name) };
    },

    webFileUrl,

    async webReadText(path: string): Promise<string> {
      const { bytes } = await bytesOf(path);
      return new TextDecoder().decode(bytes);
    },

    async webReadBytes(path: string): Promise<Uint8Array> {
      return new Uint8Array((await bytesOf(path)).bytes);
    },

    /** PDFs, pictures and text open in a new tab; every other kind is saved under its name. */
    async webOpenFile(path: string): Promise<null> {
      const storagePath = cloudPath(path);
      const name = storedName(storagePath);
      if (opensInBrowser(name)) {
        openWindow(await webFileUrl(path));
      } else {
        const { bytes } = await bytesOf(path);
        downloadBlob(name, typedBlob(bytes, name));
      }
      return null;
    },

    async webDeleteFile(path: string): Promise<null> {
      if (!path.startsWith(CLOUD_PREFIX)) return null;
      const storagePath = cloudPath(path);
      const { error } = await bucket().remove([storagePath]);
      if (error) throw error.message;
      await deps.cache.delete(cacheKey(storagePath)).catch(() => {});
      const url = urls.get(path);
      urls.delete(path);
      if (url) url.then(revokeObjectURL, () => {});
      return null;
    },

    downloadBlob,
  };
}

export type WebFilesModule = ReturnType<typeof createWebFiles>;

function copyOf(view: ArrayBufferView): ArrayBuffer {
  const out = new ArrayBuffer(view.byteLength);
  new Uint8Array(out).set(new Uint8Array(view.buffer, view.byteOffset, view.byteLength));
  return out;
}
