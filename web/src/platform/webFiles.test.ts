import { beforeEach, describe, expect, it } from "vitest";
import { blobTypeFor, createWebFiles, MAX_FILE_BYTES, storedName, webFileTexts, type KeyValueCache, type StorageBucket } from "./webFiles";

const UUID = "0f8fad5b-d9cb-469f-a165-70867728950e";

/** The bucket as the hosted storage answers it: objects by path, never overwritten. */
function fakeStorage() {
  const objects = new Map<string, Blob>();
  const calls: string[] = [];
  const cacheControls: string[] = [];
  let failUpload: string | null = null;
  let failDownload = false;
  const bucket: StorageBucket = {
    async upload(path, body, options) {
      calls.push(`upload ${path} ${options.contentType} upsert=${options.upsert}`);
      cacheControls.push(options.cacheControl);
      if (failUpload) return { error: { message: failUpload } };
      if (objects.has(path) && !options.upsert) return { error: { message: "The resource already exists" } };
      objects.set(path, body);
      return { error: null };
    },
    async download(path) {
      calls.push(`download ${path}`);
      const data = objects.get(path);
      // The storage answers with the type the upload gave, which for a web page is a web page.
      if (failDownload || !data) return { data: null, error: { message: "Object not found" } };
      return { data, error: null };
    },
    async remove(paths) {
      calls.push(`remove ${paths.join(",")}`);
      for (const p of paths) objects.delete(p);
      return { error: null };
    },
  };
  return {
    objects,
    calls,
    cacheControls,
    failUpload: (message: string | null) => (failUpload = message),
    failDownload: (on: boolean) => (failDownload = on),
    client: { from: (name: string) => (calls.push(`bucket ${name}`), bucket) },
  };
}

function fakeCache(): KeyValueCache & { entries: Map<string, unknown>; broken: boolean } {
  const entries = new Map<string, unknown>();
  const cache = {
    entries,
    broken: false,
    async get(key: string) {
      if (cache.broken) throw new Error("IndexedDB is gone");
      return entries.get(key);
    },
    async set(key: string, value: unknown) {
      if (cache.broken) throw new Error("IndexedDB is gone");
      entries.set(key, value);
    },
    async delete(key: string) {
      entries.delete(key);
    },
  };
  return cache;
}

let storage: ReturnType<typeof fakeStorage>;
let cache: ReturnType<typeof fakeCache>;
let blobs: Blob[];
let opened: string[];
let revoked: string[];
let timers: { run: () => void; ms: number }[];
let isOnline: boolean;
let files: ReturnType<typeof createWebFiles>;

beforeEach(() => {
  storage = fakeStorage();
  cache = fakeCache();
  blobs = [];
  opened = [];
  revoked = [];
  timers = [];
  isOnline = true;
  files = createWebFiles({
    storage: storage.client,
    cache,
    online: () => isOnline,
    randomUUID: () => UUID,
    openWindow: (url) => opened.push(url),
    createObjectURL: (blob) => {
      blobs.push(blob);
      return `blob:quillbee/${blobs.length}`;
    },
    revokeObjectURL: (url) => revoked.push(url),
    setTimeout: (run, ms) => timers.push({ run, ms }),
  });
  files.setFileOwner("user-1");
  document.body.innerHTML = "";
});

/** Picks files the way the hidden input hands them over. */
async function pick(...chosen: File[]): Promise<string[]> {
  const tokens = files.pickWebFiles({ multiple: true, extensions: ["pdf", ".txt"] });
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  expect(input.accept).toBe(".pdf,.txt");
  expect(input.multiple).toBe(true);
  Object.defineProperty(input, "files", { value: chosen });
  input.dispatchEvent(new Event("change"));
  return tokens;
}

const file = (name: string, text: string, type = "") => new File([text], name, { type });

describe("picking", () => {
  it("hands out counting tokens, forgets a file once taken, and answers nothing on cancel", async () => {
    expect(await pick(file("a.pdf", "%PDF"), file("b.txt", "hi"))).toEqual(["web-pick:1", "web-pick:2"]);
    expect(document.querySelector("input")).toBeNull();
    expect(files.takePicked("web-pick:2").name).toBe("b.txt");
    expect(() => files.takePicked("web-pick:2")).toThrow(webFileTexts.pickGone);
    const cancelled = files.pickWebFiles({});
    document.querySelector("input")!.dispatchEvent(new Event("cancel"));
    expect(await cancelled).toEqual([]);
    expect(await pick(file("c.md", "#"))).toEqual(["web-pick:3"]);
  });
});

describe("importWebFile", () => {
  it("uploads under the owner's folder with a sanitised name, caches the bytes and answers the record", async () => {
    const [token] = await pick(file("Résumé: notes.final.PDF", "%PDF-1.7", "application/pdf"));
    const record = await files.importWebFile(token!);
    const path = `user-1/files/${UUID}-R_sum__ notes.final.PDF`;
    expect(record).toEqual({ storedPath: `cloud:${path}`, originalName: "Résumé: notes.final.PDF", sizeBytes: 8, kind: "pdf" });
    expect(storage.calls).toEqual(["bucket vaults", `upload ${path} application/pdf upsert=false`]);
    // the storage serves the file as one no cache may keep
    expect(storage.cacheControls).toEqual(["0, no-store"]);
    expect(new TextDecoder().decode(cache.entries.get(`file:user-1:${path}`) as ArrayBuffer)).toBe("%PDF-1.7");
    await expect(files.importWebFile(token!)).rejects.toBe(webFileTexts.pickGone);
  });

  it("takes a file of exactly 50 MB and refuses one byte more", async () => {
    const big = (size: number, name: string) => {
      const f = file(name, "");
      Object.defineProperty(f, "size", { value: size });
      return f;
    };
    const [ok, over] = await pick(big(MAX_FILE_BYTES, "exact.pdf"), big(MAX_FILE_BYTES + 1, "over.pdf"));
    await expect(files.importWebFile(ok!)).resolves.toMatchObject({ sizeBytes: 52_428_800 });
    await expect(files.importWebFile(over!)).rejects.toBe("“over.pdf” is larger than 50 MB.");
    expect(storage.calls.filter((c) => c.startsWith("upload"))).toHaveLength(1);
  });

  it("needs someone signed in, reports the storage's refusal, and ignores a broken cache", async () => {
    const [a, b] = await pick(file("a.txt", "a"), file("b.txt", "b"));
    files.setFileOwner(null);
    await expect(files.importWebFile(a!)).rejects.toBe("Sign in to add files.");
    files.setFileOwner("user-1");
    storage.failUpload("Payload too large");
    await expect(files.importWebFile(a!)).rejects.toBe("Upload failed: Payload too large");
    storage.failUpload(null);
    cache.broken = true;
    await expect(files.importWebFile(b!)).resolves.toMatchObject({ kind: "text", originalName: "b.txt" });
  });

  it("stores a name made only of dots as file", async () => {
    const [token] = await pick(file("....", "x"));
    expect((await files.importWebFile(token!)).storedPath).toBe(`cloud:user-1/files/${UUID}-file`);
  });
});

describe("reading stored files", () => {
  async function stored(name: string, text: string, type = ""): Promise<string> {
    const [token] = await pick(file(name, text, type));
    return (await files.importWebFile(token!)).storedPath;
  }

  it("refuses a desktop path first, then asks for a sign-in", async () => {
    await expect(files.webReadText("/home/ada/Materials/a.txt")).rejects.toBe(
      "This file was added in the desktop app and lives only on that computer.",
    );
    files.setFileOwner(null);
    await expect(files.webReadText("/home/ada/Materials/a.txt")).rejects.toBe(webFileTexts.desktopOnly);
    await expect(files.webReadText("cloud:user-1/files/x-a.txt")).rejects.toBe("Sign in to add files.");
    await expect(files.webOpenFile("cloud:user-1/files/x-a.txt")).rejects.toBe("Sign in to add files.");
  });

  it("uses the cache, else downloads once and caches; a failed download says whether the device is offline", async () => {
    const path = await stored("week 1.txt", "lipid bilayer");
    expect(await files.webReadText(path)).toBe("lipid bilayer");
    expect(storage.calls.some((c) => c.startsWith("download"))).toBe(false);
    cache.entries.clear();
    expect(new TextDecoder().decode(await files.webReadBytes(path))).toBe("lipid bilayer");
    expect(await files.webReadText(path)).toBe("lipid bilayer");
    expect(storage.calls.filter((c) => c.startsWith("download"))).toHaveLength(1);
    cache.entries.clear();
    storage.failDownload(true);
    await expect(files.webReadText(path)).rejects.toBe("Couldn’t download this file.");
    isOnline = false;
    await expect(files.webReadText(path)).rejects.toBe("You’re offline and this file isn’t on this device yet.");
  });

  it("makes one object URL per stored path for the life of the page, and tries again after a failure", async () => {
    const path = await stored("slide.png", "png", "image/png");
    const [first, second] = await Promise.all([files.webFileUrl(path), files.webFileUrl(path)]);
    expect(first).toBe(second);
    expect(await files.webFileUrl(path)).toBe(first);
    expect(blobs).toHaveLength(1);
    const missing = "cloud:user-1/files/nothing.png";
    await expect(files.webFileUrl(missing)).rejects.toBe(webFileTexts.downloadFailed);
    storage.objects.set("user-1/files/nothing.png", new Blob(["x"]));
    await expect(files.webFileUrl(missing)).resolves.toMatch(/^blob:/);
  });

  it("gives uploaded web pages and drawings no type that renders, and downloads them instead of opening", async () => {
    const svg = await stored("diagram.svg", "<svg onload='alert(1)'/>", "image/svg+xml");
    const html = await stored("page.html", "<script>alert(1)</script>", "text/html");
    const xhtml = await stored("page.xhtml", "<html/>", "application/xhtml+xml");
    cache.entries.clear(); // the stored objects come back with the types they were uploaded with
    for (const path of [svg, html, xhtml]) {
      await files.webFileUrl(path);
      expect(blobs.at(-1)!.type).toBe("application/octet-stream");
      await files.webOpenFile(path);
      expect(blobs.at(-1)!.type).toBe("application/octet-stream");
    }
    expect(opened).toEqual([]);
    expect(timers.map((t) => t.ms)).toEqual([60_000, 60_000, 60_000]);
  });

  it("types PDFs, pictures and text by kind and opens them in a new tab", async () => {
    const pdf = await stored("reading.pdf", "%PDF", "application/octet-stream");
    const png = await stored("a.PNG", "png", "");
    const md = await stored("notes.md", "# Hi", "text/markdown");
    for (const path of [pdf, png, md]) await files.webOpenFile(path);
    expect(blobs.map((b) => b.type)).toEqual(["application/pdf", "image/png", "text/plain;charset=utf-8"]);
    expect(opened).toEqual(["blob:quillbee/1", "blob:quillbee/2", "blob:quillbee/3"]);
  });

  it.each([
    ["a.pdf", "application/pdf"],
    ["a.jpeg", "image/jpeg"],
    ["a.JPG", "image/jpeg"],
    ["a.heic", "image/heic"],
    ["a.csv", "text/plain;charset=utf-8"],
    ["a.svg", "application/octet-stream"],
    ["a.html", "application/octet-stream"],
    ["a.htm", "application/octet-stream"],
    ["a.xhtml", "application/octet-stream"],
    ["a.xml", "application/octet-stream"],
    ["a.docx", "application/octet-stream"],
    ["a", "application/octet-stream"],
  ])("a blob of %s is %s", (name, type) => {
    expect(blobTypeFor(name)).toBe(type);
  });
});

describe("deleting and saving", () => {
  it("deletes the object and its cache entry, and leaves desktop paths alone", async () => {
    const [token] = await pick(file("a.txt", "a"));
    const { storedPath } = await files.importWebFile(token!);
    const url = await files.webFileUrl(storedPath);
    await files.webDeleteFile(storedPath);
    expect(storage.objects.size).toBe(0);
    expect(cache.entries.size).toBe(0);
    expect(revoked).toEqual([url]);
    storage.calls.length = 0;
    await expect(files.webDeleteFile("/home/ada/Materials/a.txt")).resolves.toBeNull();
    expect(storage.calls).toEqual([]);
  });

  it("saves a blob through a temporary link and releases its URL after 60 s", () => {
    let clicked: string | null = null;
    document.addEventListener("click", (e) => (clicked = (e.target as HTMLAnchorElement).download), { once: true });
    files.downloadBlob("export.json", new Blob(["{}"]));
    expect(clicked).toBe("export.json");
    expect(document.querySelector("a")).toBeNull();
    expect(revoked).toEqual([]);
    timers[0]!.run();
    expect(timers[0]!.ms).toBe(60_000);
    expect(revoked).toEqual(["blob:quillbee/1"]);
  });

  it("reads the name inside a storage path", () => {
    expect(storedName(`u/files/${UUID}-Week 4.pdf`)).toBe("Week 4.pdf");
    expect(storedName("u/files/plain.pdf")).toBe("plain.pdf");
  });
});
