import { gunzipSync, gzipSync } from "node:zlib";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { decode, fakeAccount, fakeVault, type FakeAccount } from "../test/fakeCloud";
import { createMemoryStore } from "../data/web/webStore";
import { UNREACHABLE_TEXT } from "./server";
import { RefusedFileError } from "./vault";
import { CommitRefusedError } from "./backend";
import {
  CLOUD_DATA_DELETED_TEXT,
  DOWNLOAD_CUT_SHORT_TEXT,
  refusedVersionText,
  STOPPED_ANSWERING_TEXT,
  SYNC_LIMITS,
  SYNC_STOPPED_TEXT,
  VaultSync,
  type SyncLimits,
  type SyncStatus,
} from "./sync";

const UID = "u";
const NOW = new Date("2026-03-02T10:00:00.000Z");

function engineOn(
  vault = fakeVault(),
  account = fakeAccount(),
  options: {
    store?: ReturnType<typeof createMemoryStore>;
    online?: () => boolean;
    limits?: Partial<SyncLimits>;
    now?: () => Date;
    compress?: boolean;
  } = {},
) {
  const store = options.store ?? createMemoryStore();
  const online = options.online ?? (() => true);
  let n = 0;
  const uuid = () => `id${(n += 1)}`;
  const hooks = { isOnline: online, onRemoteApplied: vi.fn(), onConflictSaved: vi.fn(), onCloudDataDeleted: vi.fn() };
  const engine = new VaultSync(vault, UID, account.backend(UID), hooks, {
    store,
    now: options.now ?? (() => NOW),
    uuid,
    deviceLabel: () => "Mac",
    compress: () => options.compress ?? false,
    limits: options.limits,
  });
  const statuses: SyncStatus[] = [];
  engine.subscribe((s) => statuses.push(s));
  return { engine, vault, account, store, hooks, statuses };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("VaultSync", () => {
  it("stores nothing for a new account on an empty device", async () => {
    const { engine, account, statuses } = engineOn();
    await engine.start();
    expect(account.calls.filter((c) => c.startsWith("upload"))).toEqual([]);
    expect(account.row).toBeNull();
    expect(statuses.at(-1)).toEqual({ state: "idle", lastSyncedAt: null });
  });

  it("downloads version 7 onto an empty device", async () => {
    const account = fakeAccount();
    for (let i = 1; i <= 7; i += 1) account.commitDirect(`${UID}/db/0000000${i}-x.sqlite`, `v${i}`);
    const { engine, vault, store, hooks } = engineOn(fakeVault(), account);
    await engine.start();
    expect(vault.text).toBe("v7");
    expect(await store.get(`sync:${UID}`)).toEqual({ baseVersion: 7, dirty: false, lastSyncedAt: NOW.toISOString() });
    expect(hooks.onRemoteApplied).toHaveBeenCalledTimes(1);
    expect(account.calls.some((c) => c.startsWith("upload"))).toBe(false);
  });

  it("uploads a device with content to an empty account as version 1", async () => {
    const { engine, account } = engineOn(fakeVault("mine"));
    await engine.start();
    expect(account.row?.version).toBe(1);
    expect(account.row?.object_path).toBe(`${UID}/db/00000001-id1.sqlite`);
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe("mine");
    expect(engine.hasUnsyncedChanges).toBe(false);
  });

  it("keeps the losing device's work as a conflict copy and adopts the winner", async () => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite`, "base");
    const { engine, vault, store, hooks } = engineOn(fakeVault(), account);
    await engine.start();
    vault.write("mine");
    // the other device commits version 2 while this one's upload is on its way
    account.beforeCommit = () => account.commitDirect(`${UID}/db/00000002-other.sqlite`, "theirs");
    await engine.syncNow();

    const mine = [...account.objects.keys()].find((p) => p.includes("id"));
    expect(mine).toBeUndefined(); // the loser's upload was removed
    expect(vault.text).toBe("theirs");
    const copies = await store.keys(`backup:${UID}:conflict:`);
    expect(copies).toEqual([`backup:${UID}:conflict:${NOW.toISOString()}`]);
    expect(decode((await store.get(copies[0]!)) as Uint8Array)).toBe("mine");
    expect(hooks.onConflictSaved).toHaveBeenCalledWith(copies[0]);
    expect(engine.syncMeta).toMatchObject({ baseVersion: 2, dirty: false });
  });

  it("uploads again when a change arrives during an upload", async () => {
    const { engine, vault, account } = engineOn(fakeVault("one"));
    account.duringUpload = () => vault.write("two");
    await engine.start();
    expect(account.row?.version).toBe(2);
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe("two");
    expect(engine.hasUnsyncedChanges).toBe(false);
  });

  it("ends idle and still dirty after three lost races", async () => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite`, "base");
    const { engine, vault, statuses } = engineOn(fakeVault(), account);
    await engine.start();
    let other = 1;
    const raceAgain = () => {
      other += 1;
      account.commitDirect(`${UID}/db/0000000${other}-o.sqlite`, `o${other}`);
    };
    // after every pass this device changes again and another device gets its commit in first
    vault.write("mine");
    let passes = 0;
    account.beforeCommit = raceAgain;
    const wrapped = engine as unknown as { pass: () => Promise<boolean> };
    const pass = wrapped.pass.bind(engine);
    wrapped.pass = async () => {
      passes += 1;
      const more = await pass();
      vault.write(`mine${passes}`);
      account.beforeCommit = raceAgain;
      return more;
    };
    await engine.syncNow();
    expect(passes).toBe(3);
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(engine.hasUnsyncedChanges).toBe(true);
  });

  it("prunes to the 10 newest versions, dropping the lowest numbers", async () => {
    const account = fakeAccount();
    for (let i = 1; i <= 12; i += 1) account.commitDirect(`${UID}/db/${String(i).padStart(8, "0")}-v.sqlite`, "");
    account.objects.set(`${UID}/db/notes-x.sqlite`, { bytes: new Uint8Array(), createdAt: "t" });
    const { engine } = engineOn(fakeVault(), account);
    expect((await engine.versions()).map((v) => v.version)).toEqual([12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1]);
    await engine.prune();
    const left = [...account.objects.keys()].sort();
    expect(left).not.toContain(`${UID}/db/00000001-v.sqlite`);
    expect(left).not.toContain(`${UID}/db/00000002-v.sqlite`);
    expect(left).toHaveLength(11); // ten versions and the file that is not a version
  });

  it("is offline at the start of a run, arms no retry, and syncs when asked again", async () => {
    let online = false;
    const { engine, account, statuses } = engineOn(fakeVault("mine"), fakeAccount(), { online: () => online });
    await engine.start();
    expect(statuses.at(-1)?.state).toBe("offline");
    expect(vi.getTimerCount()).toBe(0);
    online = true;
    await engine.syncNow(); // the online event
    expect(account.row?.version).toBe(1);
  });

  it("debounces changes by 4 s and retries 30 s after a failure", async () => {
    const account = fakeAccount();
    const { engine, vault, statuses } = engineOn(fakeVault(), account);
    await engine.start();
    const backend = engine as unknown as { backend: { upload: (p: string, b: Uint8Array) => Promise<void> } };
    const upload = backend.backend.upload;
    backend.backend.upload = async () => {
      throw new Error("Storage is down");
    };
    vault.write("a");
    await vi.advanceTimersByTimeAsync(3999);
    expect(account.calls.filter((c) => c === "readVault")).toHaveLength(1);
    vault.write("b");
    await vi.advanceTimersByTimeAsync(4000);
    expect(statuses.at(-1)).toEqual({ state: "error", lastSyncedAt: null, message: "Storage is down" });
    backend.backend.upload = upload;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(account.row?.version).toBe(1);
    expect(statuses.at(-1)?.state).toBe("idle");
  });

  it("joins requests during a run into exactly one more run", async () => {
    const { engine, account } = engineOn(fakeVault("mine"));
    const first = engine.syncNow();
    void engine.syncNow();
    void engine.syncNow();
    await first;
    expect(account.calls.filter((c) => c === "readVault")).toHaveLength(2); // one pass in each of the two runs
  });

  it("restores an older version as a new highest version and keeps the replaced one", async () => {
    const { engine, vault, account, store } = engineOn(fakeVault("first"));
    await engine.start();
    vault.write("second");
    await engine.syncNow();
    expect(account.row?.version).toBe(2);
    const older = (await engine.versions()).find((v) => v.version === 1)!;
    await engine.restoreVersion(older.path);
    expect(vault.text).toBe("first");
    expect(account.row?.version).toBe(3);
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe("first");
    expect((await engine.versions()).map((v) => v.version)).toEqual([3, 2, 1]);
    const before = await store.keys(`backup:${UID}:before-restore:`);
    expect(decode((await store.get(before[0]!)) as Uint8Array)).toBe("second");
  });

  it("puts a brought-in file up as the newest version, keeping the data it replaced on this device", async () => {
    const { engine, vault, account, store } = engineOn(fakeVault("mine"));
    await engine.start();
    expect(account.row?.version).toBe(1);
    await engine.replaceWithFile(new TextEncoder().encode("from the desktop"));
    expect(vault.text).toBe("from the desktop");
    expect(account.row?.version).toBe(2);
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe("from the desktop");
    expect(engine.hasUnsyncedChanges).toBe(false);
    const before = await store.keys(`backup:${UID}:before-restore:`);
    expect(before).toEqual([`backup:${UID}:before-restore:${NOW.toISOString()}`]);
    expect(decode((await store.get(before[0]!)) as Uint8Array)).toBe("mine");
  });

  it("refuses a downloaded copy that fails its check, leaving the data as it was", async () => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite`, "broken");
    const vault = fakeVault();
    vault.inspect = async () => ({ ok: false, reason: "The file is damaged." });
    const { engine, statuses } = engineOn(vault, account);
    await engine.start();
    expect(vault.replaced).toEqual([]);
    expect(statuses.at(-1)).toMatchObject({ state: "error", message: refusedVersionText("The synced copy couldn’t be opened: The file is damaged.") });
    expect(engine.syncMeta.baseVersion).toBe(0);
  });

  it("records the first-link choice", async () => {
    const store = createMemoryStore();
    const { engine } = engineOn(fakeVault("mine"), fakeAccount(), { store });
    expect(await engine.isLinked()).toBe(false);
    await engine.chooseOnFirstLink("this-device", 4);
    expect(await store.get(`sync:${UID}`)).toEqual({ baseVersion: 4, dirty: true, lastSyncedAt: null });
    await engine.chooseOnFirstLink("account", 4);
    expect(await store.get(`sync:${UID}`)).toEqual({ baseVersion: 0, dirty: false, lastSyncedAt: null });
    expect(await engine.isLinked()).toBe(true);
  });
  it("stops tracking changes once stopped, and tracks them again when started anew", async () => {
    const { engine, vault, store } = engineOn(fakeVault("mine"));
    await engine.start();
    engine.stop();
    await store.del(`sync:${UID}`);
    vault.write("after the sign-out");
    await vi.runAllTimersAsync();
    expect(await store.get(`sync:${UID}`)).toBeUndefined();
    expect(engine.hasUnsyncedChanges).toBe(false);
    expect(vi.getTimerCount()).toBe(0);

    await engine.start();
    vault.write("resumed");
    expect(engine.hasUnsyncedChanges).toBe(true);
    expect(vi.getTimerCount()).toBe(1);
  });

  it.each([
    ["with nothing unsynced before it", false],
    ["with unsynced changes already before it", true],
  ])("keeps a change typed while a newer version downloads, %s", async (_name, dirtyBefore) => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite`, "base");
    const { engine, vault, store, hooks } = engineOn(fakeVault(), account);
    await engine.start();
    if (dirtyBefore) vault.write("earlier change");
    account.commitDirect(`${UID}/db/00000002-other.sqlite`, "theirs");
    const download = account.holdNextDownload();
    const run = engine.syncNow();
    await download.reached;
    vault.write("typed during the download");
    download.release();
    await run;

    expect(vault.text).toBe("theirs");
    const copies = await store.keys(`backup:${UID}:conflict:`);
    expect(copies).toHaveLength(1);
    expect(decode((await store.get(copies[0]!)) as Uint8Array)).toBe("typed during the download");
    expect(hooks.onConflictSaved).toHaveBeenCalledWith(copies[0]);
    expect(engine.syncMeta).toMatchObject({ baseVersion: 2, dirty: false });
  });

  it("keeps a change made while the conflict copy is being stored in that copy", async () => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite`, "base");
    const store = createMemoryStore();
    const { engine, vault } = engineOn(fakeVault(), account, { store });
    await engine.start();
    vault.write("first");
    account.commitDirect(`${UID}/db/00000002-other.sqlite`, "theirs");
    const set = store.set.bind(store);
    let once = true;
    store.set = async (key, value) => {
      await set(key, value);
      if (once && key.includes(":conflict:")) {
        once = false;
        vault.write("second, while the copy was stored");
      }
    };
    await engine.syncNow();
    const copies = await store.keys(`backup:${UID}:conflict:`);
    expect(copies).toHaveLength(1);
    expect(decode((await store.get(copies[0]!)) as Uint8Array)).toBe("second, while the copy was stored");
  });

  // A file the check refuses is refused for good: the changes go up over it at once (see below).
  it.each([
    ["the check refuses the file", "inspect", 0, false],
    ["the replacement refuses the file", "replace", 1, true],
  ])("stores one conflict copy at most while a bad version is on top (%s), however often it retries", async (_name, failing, copiesKept, stillUnsynced) => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite`, "bad");
    const vault = fakeVault("mine");
    if (failing === "inspect") vault.inspect = async () => ({ ok: false, reason: "The file is damaged." });
    else
      vault.replace = async () => {
        throw new Error("The file is damaged.");
      };
    // the clock moves on with every retry, so copies of later retries would get keys of their own
    vi.setSystemTime(NOW);
    const { engine, store, statuses } = engineOn(vault, account, { now: () => new Date() });
    vault.write("mine, unsynced");
    await engine.start();
    for (let retry = 0; retry < 4; retry += 1) await vi.advanceTimersByTimeAsync(30_000);
    expect(statuses.filter((s) => s.state === "syncing").length).toBeGreaterThanOrEqual(stillUnsynced ? 5 : 1);
    expect(await store.keys(`backup:${UID}:conflict:`)).toHaveLength(copiesKept);
    expect(vault.text).toBe("mine, unsynced");
    expect(engine.hasUnsyncedChanges).toBe(stillUnsynced);
  });

  it("does not download and unpack a refused version again on every retry", async () => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite.gz`, "not gzip");
    const { engine, statuses } = engineOn(fakeVault(), account);
    await engine.start();
    await vi.advanceTimersByTimeAsync(30_000);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(account.calls.filter((c) => c.startsWith("download"))).toHaveLength(1);
    expect(statuses.at(-1)).toMatchObject({ state: "error", message: refusedVersionText("The synced copy couldn’t be opened: The file is damaged.") });
    // a newer version from another device is tried
    account.commitDirect(`${UID}/db/00000002-b.sqlite`, "good");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(statuses.at(-1)?.state).toBe("idle");
  });

  type Backend = Record<string, (...a: unknown[]) => Promise<unknown>>;
  const backendOf = (engine: VaultSync) => (engine as unknown as { backend: Backend }).backend;

  /** A vault that takes the stored gzip stream as it is, as the desktop's native side does. */
  function unpackingVault(text: string, refuse?: () => Error) {
    const vault = fakeVault(text);
    const given: Uint8Array[] = [];
    vault.replace = async () => {
      throw new Error("the page unpacked the file");
    };
    vault.replaceGzip = async (packed) => {
      given.push(packed);
      if (refuse) throw refuse();
      vault.text = gunzipSync(packed).toString();
      vault.replaced.push(vault.text);
    };
    return { vault, given };
  }

  /** An unpacking vault that refuses a stream it cannot unpack, as the native side does. */
  function refusingWhatWontUnpack() {
    const { vault } = unpackingVault("mine");
    const unpack = vault.replaceGzip!;
    vault.replaceGzip = async (packed) => {
      try {
        gunzipSync(packed);
      } catch {
        throw new RefusedFileError("The synced copy was rejected: The file is damaged.");
      }
      return unpack(packed);
    };
    return vault;
  }

  it.each([
    ["the stored gzip stream as it is", ".sqlite.gz", true],
    ["a plain file through its ordinary replacement", ".sqlite", false],
  ])("hands a vault that unpacks gzip itself %s", async (_name, suffix, gzipped) => {
    const account = fakeAccount();
    const stored = gzipped ? new Uint8Array(gzipSync(Buffer.from("theirs"))) : "theirs";
    account.commitDirect(`${UID}/db/00000001-a${suffix}`, stored);
    const { vault, given } = unpackingVault("");
    vault.replace = async (bytes) => {
      vault.text = decode(bytes);
      vault.replaced.push(vault.text);
    };
    const { engine, statuses } = engineOn(vault, account);
    await engine.start();
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(given).toEqual(gzipped ? [stored] : []);
    expect(vault.replaced).toEqual(["theirs"]);
    expect(engine.syncMeta.baseVersion).toBe(1);
  });

  it.each([
    ["a file the vault refuses is set aside for the session", () => new RefusedFileError("The synced copy was rejected: The file is damaged."), 1, refusedVersionText],
    ["any other failure is tried again on the next retry", () => new Error("Sync paused: could not back up this computer’s data first (disk full). Nothing has been changed."), 3, (m: string) => m],
  ])("with a vault that unpacks gzip itself, %s", async (_name, refuse, downloads, shown) => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite.gz`, new Uint8Array(gzipSync(Buffer.from("theirs"))));
    const { vault } = unpackingVault("mine", refuse);
    const { engine, statuses } = engineOn(vault, account);
    await engine.start();
    await vi.advanceTimersByTimeAsync(30_000);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(account.calls.filter((c) => c.startsWith("download"))).toHaveLength(downloads);
    expect(statuses.at(-1)).toMatchObject({ state: "error", message: shown(refuse().message) });
    expect(vault.text).toBe("mine");
    expect(engine.syncMeta.baseVersion).toBe(0);
  });

  it.each([
    ["a gzip file cut short", ".gz", (whole: Uint8Array) => whole.subarray(0, whole.length - 9), false, DOWNLOAD_CUT_SHORT_TEXT],
    ["a plain file cut short that fails the check", "", (whole: Uint8Array) => whole.subarray(0, 3), true, DOWNLOAD_CUT_SHORT_TEXT],
    ["a file whose size the account cannot say", ".gz", (whole: Uint8Array) => whole.subarray(0, 12), false, "listing fails"],
    ["a gzip stream cut short that the vault unpacking it refuses", ".gz", (whole: Uint8Array) => whole.subarray(0, whole.length - 9), "unpacking", DOWNLOAD_CUT_SHORT_TEXT],
  ])("tries %s again on the next retry instead of setting the version aside", async (_name, suffix, cut, checked, shown) => {
    const account = fakeAccount();
    const content = suffix ? new Uint8Array(gzipSync(Buffer.from("theirs"))) : "theirs";
    account.commitDirect(`${UID}/db/00000001-a.sqlite${suffix}`, content);
    const vault = checked === "unpacking" ? refusingWhatWontUnpack() : fakeVault("mine");
    // the check of a plain file: only the whole text opens
    if (checked === true) vault.inspect = async (bytes) => (decode(bytes) === "theirs" ? { ok: true } : { ok: false, reason: "The file is damaged." });
    const { engine, statuses } = engineOn(vault, account);
    const backend = backendOf(engine);
    const download = backend.download!;
    const list = backend.list!;
    let cutOnce = true;
    backend.download = async (path) => {
      const whole = (await download(path)) as Uint8Array;
      if (!cutOnce) return whole;
      cutOnce = false;
      return cut(whole);
    };
    if (shown === "listing fails")
      backend.list = async () => {
        throw new Error("Listing failed");
      };
    await engine.start();
    expect(statuses.at(-1)?.state).toBe("error");
    if (shown !== "listing fails") expect(statuses.at(-1)?.message).toBe(shown);
    expect(vault.replaced).toEqual([]);
    backend.list = list;
    await vi.advanceTimersByTimeAsync(30_000);
    // unpacking runs on the stream's own schedule: wait for the retry to end
    await engine.syncNow();
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(vault.text).toBe("theirs");
    expect(account.calls.filter((c) => c.startsWith("download"))).toHaveLength(2);
  });

  it.each([
    ["its device can tell the account at once", 0],
    ["the account cannot be reached to take it away at once", 1],
  ])("leaves no file in the account from an upload whose reply was lost when %s", async (_name, removalsFailing) => {
    const account = fakeAccount();
    const { engine, vault, statuses } = engineOn(fakeVault("mine"), account);
    await engine.start();
    expect(account.row?.version).toBe(1);
    const backend = backendOf(engine);
    const upload = backend.upload!;
    const remove = backend.remove!;
    let lost = true;
    backend.upload = async (...args) => {
      await upload(...args);
      if (!lost) return;
      lost = false;
      throw new TypeError("Failed to fetch");
    };
    let failing = removalsFailing;
    backend.remove = async (...args) => {
      if (failing > 0) {
        failing -= 1;
        throw new TypeError("Failed to fetch");
      }
      return remove(...args);
    };
    vault.write("second");
    await vi.advanceTimersByTimeAsync(4000);
    expect(statuses.at(-1)?.state).toBe("error");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(account.row?.version).toBe(2);
    const stored = [...account.objects.keys()].sort();
    expect(stored).toEqual([`${UID}/db/00000001-id1.sqlite`, account.row!.object_path]);
    expect((await engine.versions()).map((v) => v.version)).toEqual([2, 1]);
  });

  it("keeps the file of a commit whose reply was lost once the row shows it went through", async () => {
    const account = fakeAccount();
    const { engine, vault, statuses } = engineOn(fakeVault("mine"), account);
    const backend = backendOf(engine);
    const commit = backend.commit!;
    let lost = true;
    backend.commit = async (...args) => {
      const version = await commit(...args);
      if (!lost) return version;
      lost = false;
      throw new TypeError("Failed to fetch");
    };
    await engine.start();
    expect(statuses.at(-1)?.state).toBe("error");
    // the account points at the file: it must still be there
    expect(account.objects.has(account.row!.object_path!)).toBe(true);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(account.row?.version).toBe(1);
    expect(engine.syncMeta).toMatchObject({ baseVersion: 1, dirty: false });
    expect(account.calls.filter((c) => c.startsWith("upload"))).toHaveLength(1);
    expect(vault.replaced).toEqual([]);
  });

  it.each([
    ["compresses a vault that cannot compress itself", false, true, ".sqlite.gz"],
    ["takes the stream of a vault that compresses itself", true, true, ".sqlite.gz"],
    ["stores a file as it is without compression", true, false, ".sqlite"],
  ])("%s, and another device reads back the same bytes", async (_name, ownGzip, compress, suffix) => {
    const text = "mine ".repeat(1000);
    const vault = fakeVault(text);
    const exportBytes = vi.spyOn(vault, "exportBytes");
    // a stream at another level than the page's, as the desktop's native side writes it
    if (ownGzip) vault.exportGzip = async () => new Uint8Array(gzipSync(Buffer.from(vault.text), { level: 1 }));
    const { engine, account } = engineOn(vault, fakeAccount(), { compress });
    await engine.start();

    const path = account.row!.object_path!;
    expect(path).toBe(`${UID}/db/00000001-id1${suffix}`);
    const stored = account.objects.get(path)!.bytes;
    expect(exportBytes).toHaveBeenCalledTimes(ownGzip && compress ? 0 : 1);
    expect(Buffer.from(compress ? gunzipSync(stored) : stored).toString()).toBe(text);
    const other = engineOn(fakeVault(), account);
    await other.engine.start();
    expect(other.vault.text).toBe(text);
  });

  it.each([
    ["a damaged gzip file", () => new Uint8Array(gzipSync(Buffer.from("a database")).subarray(0, 12)), SYNC_LIMITS.maxUnpackedBytes, "The file is damaged."],
    ["one that unpacks past the cap", () => new Uint8Array(gzipSync(new Uint8Array(8 * 1024 * 1024))), 1024 * 1024, "The file unpacks to more than 1 MB, too large to open."],
  ])("refuses %s with a sentence and leaves the data as it was", async (_name, file, cap, reason) => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite.gz`, file());
    const { engine, vault, statuses } = engineOn(fakeVault("mine"), account, { limits: { maxUnpackedBytes: cap } });
    await engine.start();
    expect(vault.replaced).toEqual([]);
    expect(statuses.at(-1)).toMatchObject({ state: "error", message: refusedVersionText(`The synced copy couldn’t be opened: ${reason}`) });
    expect(engine.syncMeta.baseVersion).toBe(0);
  });

  it.each([
    ["reading the account", "readVault", SYNC_LIMITS.requestMs],
    ["an upload (of a few bytes)", "upload", SYNC_LIMITS.uploadMs],
    ["a download", "download", SYNC_LIMITS.downloadMs],
    ["moving the pointer", "commit", SYNC_LIMITS.requestMs],
  ] as const)("times out %s that never answers, says so, and retries 30 s later", async (_name, call, limit) => {
    const account = fakeAccount();
    if (call === "download") account.commitDirect(`${UID}/db/00000001-a.sqlite`, "theirs");
    const { engine, statuses } = engineOn(fakeVault(call === "download" ? "" : "mine"), account);
    const backend = (engine as unknown as { backend: Record<string, (...a: unknown[]) => Promise<unknown>> }).backend;
    const working = backend[call]!;
    backend[call] = () => new Promise(() => {});
    const started = engine.start();
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(statuses.at(-1)?.state).toBe("syncing");
    await vi.advanceTimersByTimeAsync(1);
    await started;
    expect(statuses.at(-1)).toMatchObject({ state: "error", message: STOPPED_ANSWERING_TEXT });
    // the run is over: a request now starts a new one instead of waiting on the stuck call
    backend[call] = working;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(account.row?.version).toBe(1);
  });

  it("says in a sentence that the server could not be reached", async () => {
    const { engine, statuses } = engineOn(fakeVault("mine"));
    (engine as unknown as { backend: { readVault: () => Promise<never> } }).backend.readVault = async () => {
      throw new TypeError("Failed to fetch");
    };
    await engine.start();
    expect(statuses.at(-1)).toMatchObject({ state: "error", message: UNREACHABLE_TEXT });
  });

  it("marks a restore made outside the engine as changed, so the next start uploads it", async () => {
    const store = createMemoryStore();
    const account = fakeAccount();
    const first = engineOn(fakeVault("before"), account, { store });
    await first.engine.start();
    expect(account.row?.version).toBe(1);
    first.vault.text = "restored by the native side"; // no write the engine sees
    await first.engine.markChanged();
    first.engine.stop();
    const next = engineOn(first.vault, account, { store });
    await next.engine.start();
    expect(account.row?.version).toBe(2);
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe("restored by the native side");
  });

  it("uses a copy saved on this device: the screens re-read, it goes up, and unsynced data it replaces is kept", async () => {
    const { engine, vault, account, store, hooks } = engineOn(fakeVault("synced"));
    await engine.start();
    vault.write("unsynced");
    await engine.useLocalCopy(new TextEncoder().encode("the saved copy"));
    expect(vault.text).toBe("the saved copy");
    expect(hooks.onRemoteApplied).toHaveBeenCalledTimes(1);
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe("the saved copy");
    expect(engine.hasUnsyncedChanges).toBe(false);
    const before = await store.keys(`backup:${UID}:before-restore:`);
    expect(before).toHaveLength(1);
    expect(decode((await store.get(before[0]!)) as Uint8Array)).toBe("unsynced");
  });

  it("stops instead of re-creating an account whose data was deleted elsewhere, and keeps this device's data as unsynced", async () => {
    const store = createMemoryStore();
    const account = fakeAccount();
    const { engine, vault, hooks, statuses } = engineOn(fakeVault("mine"), account, { store });
    await engine.start();
    expect(account.row?.version).toBe(1);
    // another device deletes everything stored in the account
    account.objects.clear();
    account.row = null;
    vault.write("edited here");
    await vi.advanceTimersByTimeAsync(4000);
    expect(account.row).toBeNull();
    expect(account.objects.size).toBe(0);
    expect(hooks.onCloudDataDeleted).toHaveBeenCalledTimes(1);
    expect(statuses.at(-1)).toEqual({ state: "error", lastSyncedAt: NOW.toISOString(), message: CLOUD_DATA_DELETED_TEXT });
    expect(await store.get(`sync:${UID}`)).toEqual({ baseVersion: 0, dirty: true, lastSyncedAt: NOW.toISOString() });
    const calls = account.calls.length;
    vault.write("more");
    await vi.runAllTimersAsync();
    await engine.syncNow();
    expect(account.calls.length).toBe(calls);

    // the student signs in again on this device: its data goes up as the account's first version
    const again = engineOn(vault, account, { store });
    await again.engine.start();
    // read afresh: the deletion above narrowed the row to none for the compiler
    const row = account.row as FakeAccount["row"];
    expect(row?.version).toBe(1);
    expect(decode(account.objects.get(row!.object_path!)!.bytes)).toBe("more");
  });

  it.each([
    ["an edit", async () => {}, "mine"],
    ["a restored older version", async (engine: VaultSync) => engine.restoreVersion(`${UID}/db/00000001-a.sqlite`), "base"],
  ])("puts this device's changes up over a newest version it refuses, which stays a version: %s", async (_name, change, uploaded) => {
    const account = fakeAccount();
    account.commitDirect(`${UID}/db/00000001-a.sqlite`, "base");
    const vault = fakeVault();
    vault.inspect = async (bytes) => (decode(bytes) === "not a database" ? { ok: false, reason: "That isn’t a Quillbee backup." } : { ok: true });
    const { engine, statuses } = engineOn(vault, account);
    await engine.start();
    expect(vault.text).toBe("base");
    // another client commits a file that is no database
    account.commitDirect(`${UID}/db/00000002-b.sqlite`, "not a database");
    await engine.syncNow();
    expect(statuses.at(-1)).toMatchObject({
      state: "error",
      message: refusedVersionText("The synced copy couldn’t be opened: That isn’t a Quillbee backup."),
    });
    if (uploaded === "mine") vault.write("mine");
    else await change(engine);
    await engine.syncNow();
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(account.row?.version).toBe(3);
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe(uploaded);
    expect(vault.text).toBe(uploaded);
    expect(engine.hasUnsyncedChanges).toBe(false);
    expect((await engine.versions()).map((v) => v.version)).toEqual([3, 2, 1]);
  });

  it.each([
    ["the procedure answers with an error", () => new CommitRefusedError("commit_vault is broken"), "commit_vault is broken"],
    ["the commit goes unanswered", () => new TypeError("Failed to fetch"), UNREACHABLE_TEXT],
  ])("stores no further copy of the data on each retry while commits keep failing: %s", async (_name, failure, shown) => {
    const account = fakeAccount();
    const { engine, vault, statuses } = engineOn(fakeVault("mine"), account);
    await engine.start();
    const first = account.row!.object_path!;
    const backend = backendOf(engine);
    const commit = backend.commit!;
    let failing = true;
    backend.commit = async (...args) => {
      if (failing) throw failure();
      return commit(...args);
    };
    vault.write("second");
    await vi.advanceTimersByTimeAsync(4000);
    for (let retry = 0; retry < 3; retry += 1) await vi.advanceTimersByTimeAsync(30_000);
    expect(statuses.at(-1)).toMatchObject({ state: "error", message: shown });
    expect([...account.objects.keys()].filter((p) => p !== first).length).toBeLessThanOrEqual(1);
    failing = false;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(statuses.at(-1)?.state).toBe("idle");
    expect(account.row?.version).toBe(2);
    expect([...account.objects.keys()].sort()).toEqual([first, account.row!.object_path].sort());
    expect(decode(account.objects.get(account.row!.object_path!)!.bytes)).toBe("second");
  });

  it("calls the account no more once stopped: not a run under way, nor the version list", async () => {
    const { engine, vault, account } = engineOn(fakeVault("mine"));
    await engine.start();
    vault.write("second");
    // the session ends while the file travels
    account.duringUpload = () => engine.stop();
    await engine.syncNow();
    expect(account.calls.filter((c) => c.startsWith("commit"))).toEqual(["commit 0"]);
    const calls = account.calls.length;
    await expect(engine.versions()).rejects.toThrow(SYNC_STOPPED_TEXT);
    await expect(engine.prune()).rejects.toThrow(SYNC_STOPPED_TEXT);
    await engine.syncNow();
    await vi.runAllTimersAsync();
    expect(account.calls.length).toBe(calls);
  });
});
