// The sync engine: whole-file versions of one user's database. Each upload is a new numbered file
// and one compare-and-set of the account's pointer; a device that finds a newer version downloads
// it, first setting its own unsynced changes aside as a conflict copy, so neither side loses work.

import { NEWEST_SCHEMA_VERSION as NEWEST_MIGRATION } from "../data/schemaVersion";
import { CommitRefusedError, VersionConflictError, type VaultBackend } from "./backend";
import { deviceLabel as defaultDeviceLabel } from "./device";
import { readableFailure } from "./authTexts";
import { canCompress, gunzipIfNeeded, gzipBytes, MAX_UNPACKED_BYTES, UnusableFileError } from "./gzip";
import type { KeyValueStore } from "../data/web/webStore";
import { RefusedFileError, type InspectResult, type Vault } from "./vault";
import { committedVersions, staleFiles, versionOfName, type CurrentVersion, type StoredFile } from "./versionList";

/** A downloaded version: checked and unpacked, or the gzip stream as stored for a vault that unpacks it. */
interface DownloadedFile {
  bytes: Uint8Array;
  gzipped: boolean;
}

export interface SyncMeta {
  baseVersion: number;
  dirty: boolean;
  lastSyncedAt: string | null;
}

export type SyncState = "idle" | "offline" | "syncing" | "error";

export interface SyncStatus {
  state: SyncState;
  lastSyncedAt: string | null;
  message?: string;
}

export interface SyncHooks {
  isOnline(): boolean;
  onRemoteApplied?(): void | Promise<void>;
  onConflictSaved?(key: string): void;
  /** The account's data was deleted elsewhere: the engine has stopped, and the session should end. */
  onCloudDataDeleted?(): void;
}

export interface SyncOptions {
  store: KeyValueStore;
  /** The web edition's check of a downloaded file, for vaults without their own. */
  inspectFallback?: (bytes: Uint8Array) => Promise<InspectResult>;
  now?: () => Date;
  uuid?: () => string;
  deviceLabel?: () => string;
  compress?: () => boolean;
  limits?: Partial<SyncLimits>;
}

/** How long the account may take before a sync gives up on it, and what a version may unpack to. */
export interface SyncLimits {
  /** Reading the account's row, or moving its pointer (ms). */
  requestMs: number;
  /** Fetching a version: a whole database (ms). */
  downloadMs: number;
  /** Storing a version: a fixed part plus a part per byte, so a large file on a slow line still goes up (ms). */
  uploadMs: number;
  uploadMsPerMiB: number;
  maxUnpackedBytes: number;
}

export const SYNC_LIMITS: SyncLimits = {
  requestMs: 30_000,
  downloadMs: 300_000,
  // about 512 kbit/s at the least
  uploadMs: 60_000,
  uploadMsPerMiB: 16_000,
  maxUnpackedBytes: MAX_UNPACKED_BYTES,
};

export const STOPPED_ANSWERING_TEXT = "Quillbee’s server stopped answering.";
export const DOWNLOAD_CUT_SHORT_TEXT = "The download stopped before the whole file arrived.";
export const syncedCopyUnreadable = (reason: string) => `The synced copy couldn’t be opened: ${reason}`;
/** What a device does about a newest version it refused: its own changes go up over it. */
export const REFUSED_VERSION_NEXT =
  "Changes made here go up as the next version, and the one that couldn’t be opened stays in Cloud backups.";
export const refusedVersionText = (message: string) => `${message} ${REFUSED_VERSION_NEXT}`;
export const CLOUD_DATA_DELETED_TEXT =
  "Your cloud data was deleted from another device, so this one signed out and stopped syncing; its data stays here, and signing in again uploads it.";
/** A stopped engine reaches the account no more: the session it synced for may have ended. */
export const SYNC_STOPPED_TEXT = "Syncing has stopped on this device.";

/** The run ends here: the account's data is gone, and the session is to end. */
class CloudDataDeleted extends Error {
  constructor() {
    super(CLOUD_DATA_DELETED_TEXT);
    this.name = "CloudDataDeleted";
  }
}

class TimedOut extends Error {
  constructor() {
    super(STOPPED_ANSWERING_TEXT);
    this.name = "TimedOut";
  }
}

export type VersionEntry = StoredFile;

export type FirstLinkChoice = "this-device" | "account";

/** After a change, a sync waits this long for more changes (ms). */
export const CHANGE_DEBOUNCE_MS = 4000;
/** After a failed run, the next try (ms). */
export const RETRY_MS = 30_000;
export const PASSES_PER_RUN = 3;
export const VERSIONS_KEPT = 10;
/** The schema a committed file carries: the newest migration. */
export const SCHEMA_VERSION = NEWEST_MIGRATION;

export const metaKey = (uid: string) => `sync:${uid}`;
export const backupPrefix = (uid: string) => `backup:${uid}:`;

const INITIAL_META: SyncMeta = { baseVersion: 0, dirty: false, lastSyncedAt: null };

function messageOf(e: unknown): string {
  if (e instanceof Error) return readableFailure(e.message);
  if (typeof e === "string") return readableFailure(e);
  return "";
}

/** Whether the database holds anything of the student's (soft-deleted rows count). */
export async function vaultHasContent(vault: Pick<Vault, "select">): Promise<boolean> {
  const rows = await vault.select(
    "SELECT (SELECT COUNT(*) FROM courses) + (SELECT COUNT(*) FROM assignments) + (SELECT COUNT(*) FROM settings) AS n",
  );
  return Number(rows[0]?.n ?? 0) > 0;
}

export class VaultSync {
  readonly vault: Vault;
  readonly uid: string;
  private readonly backend: VaultBackend;
  private readonly hooks: SyncHooks;
  private readonly options: Required<Omit<SyncOptions, "inspectFallback" | "limits">> & Pick<SyncOptions, "inspectFallback" | "limits">;
  private meta: SyncMeta = { ...INITIAL_META };
  private running: Promise<void> | null = null;
  private again = false;
  private changes = 0;
  private stopped = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private readonly listeners = new Set<(status: SyncStatus) => void>();
  private status: SyncStatus = { state: "idle", lastSyncedAt: null };
  /** Removes the change listener; null while the engine is stopped. */
  private stopListening: (() => void) | null = null;
  /** The conflict copy kept for a remote version, so retries against it rewrite one copy, not add more. */
  private conflictCopy: { objectPath: string; key: string; changes: number } | null = null;
  /** A remote version whose file was refused: not downloaded and unpacked again on every retry. */
  private refused: { objectPath: string; message: string } | null = null;
  /**
   * Files this device uploaded without learning whether they arrived (or, for a commit that went
   * unanswered, whether the pointer moved to them), with the change count they were taken at. The
   * next pass settles each against the row, so no file of this device's is left in the account
   * that no commit points to. Only the device that uploaded a file removes it this way: another
   * device's file may be on its way to its commit.
   */
  private readonly unconfirmed = new Map<string, { counted: number; committing: boolean }>();

  constructor(vault: Vault, uid: string, backend: VaultBackend, hooks: SyncHooks, options: SyncOptions) {
    this.vault = vault;
    this.uid = uid;
    this.backend = backend;
    this.hooks = hooks;
    this.options = {
      now: () => new Date(),
      uuid: () => crypto.randomUUID(),
      deviceLabel: () => defaultDeviceLabel(),
      compress: canCompress,
      ...options,
    };
    this.listen();
  }

  private listen(): void {
    this.stopListening ??= this.vault.onChange(() => this.changed());
  }

  private changed(): void {
    this.changes += 1;
    if (!this.meta.dirty) {
      this.meta = { ...this.meta, dirty: true };
      void this.saveMeta().catch(() => {});
    }
    this.schedule(CHANGE_DEBOUNCE_MS);
  }

  private saveMeta(): Promise<void> {
    return this.options.store.set(metaKey(this.uid), { ...this.meta });
  }

  private setStatus(status: SyncStatus): void {
    this.status = status;
    for (const listener of [...this.listeners]) listener(status);
  }

  private nowIso(): string {
    return this.options.now().toISOString();
  }

  get currentStatus(): SyncStatus {
    return this.status;
  }

  get hasUnsyncedChanges(): boolean {
    return this.meta.dirty;
  }

  get syncMeta(): SyncMeta {
    return { ...this.meta };
  }

  /** Starts, or resumes a stopped engine: changes are tracked again from here on. */
  async start(): Promise<void> {
    this.stopped = false;
    this.listen();
    const stored = await (this.options.store.get(metaKey(this.uid)) as Promise<SyncMeta | undefined>);
    if (stored) {
      this.meta = {
        baseVersion: Number(stored.baseVersion) || 0,
        dirty: Boolean(stored.dirty) || this.meta.dirty,
        lastSyncedAt: stored.lastSyncedAt ?? null,
      };
      this.setStatus({ state: "idle", lastSyncedAt: this.meta.lastSyncedAt });
    }
    await this.syncNow();
  }

  subscribe(listener: (status: SyncStatus) => void): () => void {
    this.listeners.add(listener);
    listener(this.status);
    return () => void this.listeners.delete(listener);
  }

  /**
   * No timer, no change tracking and no call of the account any more: a stopped engine whose
   * account was signed out must neither mark that account dirty nor write its bookkeeping over
   * "sync:<uid>" again, nor use a session that has ended (a run under way is abandoned at its next
   * call of the account). Starting it again resumes.
   */
  stop(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.stopped = true;
    this.stopListening?.();
    this.stopListening = null;
  }

  /** One timer serves the change debounce and the retry: the later request replaces the earlier. */
  schedule(ms: number): void {
    if (this.stopped) return;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.syncNow();
    }, ms);
  }

  /** Single flight: a request during a run asks for exactly one more run after it. */
  syncNow(): Promise<void> {
    if (this.running) {
      this.again = true;
      return this.running;
    }
    this.running = (async () => {
      try {
        do {
          this.again = false;
          await this.once();
        } while (this.again);
      } finally {
        this.running = null;
      }
    })();
    return this.running;
  }

  async chooseOnFirstLink(choice: FirstLinkChoice, remoteVersion: number): Promise<void> {
    this.meta =
      choice === "this-device"
        ? { baseVersion: remoteVersion, dirty: true, lastSyncedAt: null }
        : { baseVersion: 0, dirty: false, lastSyncedAt: null };
    await this.saveMeta();
  }

  async isLinked(): Promise<boolean> {
    return (await this.options.store.get(metaKey(this.uid))) !== undefined;
  }

  hasContent(): Promise<boolean> {
    return vaultHasContent(this.vault);
  }

  /**
   * Marks the data changed without a write the engine saw (a backup restored by the native side),
   * so that the next run uploads it as the account's newest version.
   */
  async markChanged(): Promise<void> {
    this.meta = { ...this.meta, dirty: true };
    await this.saveMeta();
  }

  async markChangedAndSync(): Promise<void> {
    await this.markChanged();
    await this.syncNow();
  }

  /**
   * Makes a copy saved on this device the data everywhere. Unsynced changes it replaces are kept
   * as a before-restore copy (they are in no cloud backup yet); the screens then read the new data.
   */
  async useLocalCopy(bytes: Uint8Array): Promise<void> {
    if (this.meta.dirty) await this.saveLocalCopy("before-restore");
    await this.replaceQuietly(bytes);
    await this.markChanged();
    await this.hooks.onRemoteApplied?.();
    await this.syncNow();
  }

  /** The account, while the engine runs; a stopped one calls it no more. */
  private get account(): VaultBackend {
    if (this.stopped) throw new Error(SYNC_STOPPED_TEXT);
    return this.backend;
  }

  /**
   * The account's data is gone (deleted from another device) while this device was based on a
   * version of it, or this device deleted it itself: the data here is based on no version any more
   * and is unsynced, so that signing in again uploads it, or keeps it as a conflict copy when the
   * account holds new data by then.
   */
  async forgetAccountVersion(): Promise<void> {
    this.meta = { baseVersion: 0, dirty: true, lastSyncedAt: this.meta.lastSyncedAt };
    await this.saveMeta();
  }

  /** Every version file in the account's folder, with the row as read alongside. */
  private async storedFiles(known?: CurrentVersion): Promise<{ files: StoredFile[]; current: CurrentVersion | null }> {
    const account = this.account;
    const [listed, current] = await Promise.all([
      account.list(`${this.uid}/db`),
      known ?? account.readVault().then((row) => (row ? { version: row.version, objectPath: row.object_path } : null)),
    ]);
    const files: StoredFile[] = [];
    for (const entry of listed) {
      const version = versionOfName(entry.name);
      if (version !== null) files.push({ path: `${this.uid}/db/${entry.name}`, version, createdAt: entry.created_at ?? null });
    }
    return { files, current };
  }

  /** The committed versions, newest first: files no commit points to are not versions. */
  async versions(): Promise<VersionEntry[]> {
    const { files, current } = await this.storedFiles();
    return committedVersions(files, current);
  }

  /** Removes what is past the kept versions; `known` is the row as this device just committed it. */
  async prune(known?: CurrentVersion): Promise<void> {
    const { files, current } = await this.storedFiles(known);
    await this.account.remove(staleFiles(files, current, VERSIONS_KEPT));
  }

  private async inspect(bytes: Uint8Array): Promise<InspectResult> {
    if (this.vault.inspect) return this.vault.inspect(bytes);
    if (this.options.inspectFallback) return this.options.inspectFallback(bytes);
    return { ok: true };
  }

  private async saveLocalCopy(kind: "conflict" | "before-restore"): Promise<string> {
    await this.vault.flush();
    const key = `${backupPrefix(this.uid)}${kind}:${this.nowIso()}`;
    await this.options.store.set(key, await this.vault.exportBytes());
    return key;
  }

  /** Replaces the database with a file; the replacement itself is not a local change. */
  private async replaceQuietly(bytes: Uint8Array): Promise<void> {
    const counted = this.changes;
    await this.vault.replace(bytes);
    this.changes = counted;
    // the data is no longer what the conflict copy of a remote version holds
    this.conflictCopy = null;
  }

  /**
   * Replaces the database with a file the user brought in (already checked), keeping the current
   * data as a before-restore copy; the file then goes up as the account's newest version.
   */
  async replaceWithFile(bytes: Uint8Array): Promise<void> {
    await this.saveLocalCopy("before-restore");
    await this.replaceQuietly(bytes);
    await this.markChangedAndSync();
  }

  async restoreVersion(path: string): Promise<void> {
    const bytes = await this.fetchVersion(path);
    const check = await this.inspect(bytes);
    if (!check.ok) throw new Error(check.reason ?? "");
    await this.saveLocalCopy("before-restore");
    await this.replaceQuietly(bytes);
    this.meta = { ...this.meta, dirty: true };
    await this.saveMeta();
    await this.hooks.onRemoteApplied?.();
    await this.syncNow();
  }

  private async once(): Promise<void> {
    if (this.stopped) return;
    if (!this.hooks.isOnline()) {
      this.setStatus({ state: "offline", lastSyncedAt: this.meta.lastSyncedAt });
      return;
    }
    this.setStatus({ state: "syncing", lastSyncedAt: null });
    try {
      for (let pass = 0; pass < PASSES_PER_RUN; pass += 1) {
        if (!(await this.pass())) break;
      }
      this.setStatus({ state: "idle", lastSyncedAt: this.meta.lastSyncedAt });
    } catch (e) {
      // abandoned because it was stopped: there is nothing left to report to
      if (this.stopped && !(e instanceof CloudDataDeleted)) return;
      if (!this.hooks.isOnline()) this.setStatus({ state: "offline", lastSyncedAt: this.meta.lastSyncedAt });
      else this.setStatus({ state: "error", lastSyncedAt: this.meta.lastSyncedAt, message: messageOf(e) || "Sync failed" });
      this.schedule(RETRY_MS);
    }
  }

  /** One pass; answers whether another pass should follow. */
  private async pass(): Promise<boolean> {
    const row = await this.timed(this.account.readVault(), this.limits.requestMs);
    const remote = row?.version ?? 0;
    // Only a deletion takes the row away once a version was committed: re-creating the data here
    // would undo it unasked.
    if (!row && this.meta.baseVersion > 0) return this.cloudDataDeleted();
    await this.settleUnconfirmed(row?.version ?? 0, row?.object_path ?? null);

    if (remote > this.meta.baseVersion && row?.object_path) {
      const file = await this.versionUnlessRefused(row.object_path);
      if (file) {
        const wroteDuring = await this.replaceKeepingLocalChanges(row.object_path, file);
        this.meta = { baseVersion: remote, dirty: wroteDuring, lastSyncedAt: this.nowIso() };
        this.conflictCopy = null;
        await this.saveMeta();
        await this.hooks.onRemoteApplied?.();
        return true;
      }
      // The newest version can never be installed here: this device's changes go up over it (it
      // stays a version), rather than wait for it for good.
      if (!this.meta.dirty) throw new Error(refusedVersionText(this.refused!.message));
    }

    if (!this.meta.dirty && remote !== 0) return false;
    if (remote === 0 && !this.meta.dirty && this.meta.baseVersion === 0 && !(await this.hasContent())) return false;

    await this.vault.flush();
    const counted = this.changes;
    const next = remote + 1;
    const limits = this.limits;
    // A file whose commit went unanswered holds this very data under this very number: it is
    // offered again instead of storing another whole copy.
    const reused = this.uploadToReuse(next, counted);
    let path = reused;
    if (path === null) {
      const compress = this.options.compress();
      path = `${this.uid}/db/${String(next).padStart(8, "0")}-${this.options.uuid()}.sqlite${compress ? ".gz" : ""}`;
      const body = await this.fileToUpload(compress);
      try {
        await this.timed(this.account.upload(path, body), limits.uploadMs + Math.round((body.byteLength / (1024 * 1024)) * limits.uploadMsPerMiB));
      } catch (e) {
        // An upload that failed may still have stored the file (its reply was lost, or it arrives
        // after the time-out): no version, so it goes again now and, should it land later, next pass.
        this.unconfirmed.set(path, { counted, committing: false });
        const removed = await this.removeQuietly(path);
        // one that timed out may still be arriving, after this removal: it goes again next pass
        if (removed && !(e instanceof TimedOut)) this.unconfirmed.delete(path);
        throw e;
      }
    }
    let committed: number;
    try {
      committed = await this.timed(this.account.commit(remote, path, SCHEMA_VERSION, this.options.deviceLabel()), limits.requestMs);
    } catch (e) {
      // A file offered again may have been committed by its first, unanswered commit after all:
      // the next pass reads the row and settles it.
      if (reused !== null) throw e;
      if (e instanceof VersionConflictError) {
        await this.removeQuietly(path);
        return true;
      }
      if (e instanceof CommitRefusedError) {
        // The pointer did not move: the file is no version, and goes at once (or next pass).
        this.unconfirmed.set(path, { counted, committing: false });
        if (await this.removeQuietly(path)) this.unconfirmed.delete(path);
        throw e;
      }
      // Whether the pointer moved is not known: removing the file now could leave the account
      // pointing at nothing. The next pass reads the row and settles it.
      this.unconfirmed.set(path, { counted, committing: true });
      throw e;
    }
    this.unconfirmed.delete(path);
    this.meta = { baseVersion: committed, dirty: this.changes !== counted, lastSyncedAt: this.nowIso() };
    await this.saveMeta();
    void this.prune({ version: committed, objectPath: path }).catch(() => {});
    return this.meta.dirty;
  }

  /** The stopped engine tells the session; the local data stays, based on no version. */
  private async cloudDataDeleted(): Promise<never> {
    this.stop();
    await this.forgetAccountVersion();
    this.hooks.onCloudDataDeleted?.();
    throw new CloudDataDeleted();
  }

  /** An upload of `version` whose commit went unanswered, taken at change count `counted`, or null. */
  private uploadToReuse(version: number, counted: number): string | null {
    for (const [path, entry] of this.unconfirmed) {
      if (entry.committing && entry.counted === counted && versionOfName(path.slice(path.lastIndexOf("/") + 1)) === version) return path;
    }
    return null;
  }

  /** The remote version's file, or null when it was refused for good (a fresh refusal too). */
  private async versionUnlessRefused(objectPath: string): Promise<DownloadedFile | null> {
    if (this.refused?.objectPath === objectPath) return null;
    try {
      return await this.checkedVersion(objectPath);
    } catch (e) {
      if (this.refused?.objectPath === objectPath) return null;
      throw e;
    }
  }

  /** The database file as it is stored: gzip-compressed when compression is available. */
  private async fileToUpload(compress: boolean): Promise<Uint8Array> {
    if (!compress) return this.vault.exportBytes();
    if (this.vault.exportGzip) return this.vault.exportGzip();
    return gzipBytes(await this.vault.exportBytes());
  }

  private get limits(): SyncLimits {
    return { ...SYNC_LIMITS, ...this.options.limits };
  }

  /** The account's answer, or a failure once it has not come within the limit. */
  private timed<T>(work: Promise<T>, ms: number): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => reject(new TimedOut()), ms);
      work.then(
        (value) => {
          clearTimeout(timer);
          resolve(value);
        },
        (e: unknown) => {
          clearTimeout(timer);
          reject(e instanceof Error ? e : new Error(messageOf(e)));
        },
      );
    });
  }

  /** Removes an uploaded file that became no version; answers whether the account confirmed it. */
  private async removeQuietly(path: string): Promise<boolean> {
    return this.timed(Promise.resolve().then(() => this.account.remove([path])), this.limits.requestMs).then(
      () => true,
      () => false,
    );
  }

  /**
   * This device's uploads of unknown outcome, against the row just read. The one the row points at
   * was committed after all and is this device's base (with changes since still to go up). A file
   * never offered for commit is no version and goes; so does one whose commit went unanswered when
   * the row now holds its number with another file. One whose number the row has passed may have
   * been committed and followed by another device's version: it stays, as a version. A removal the
   * account did not confirm is tried again next pass.
   */
  private async settleUnconfirmed(remote: number, objectPath: string | null): Promise<void> {
    for (const [path, { counted, committing }] of [...this.unconfirmed]) {
      if (path === objectPath) {
        this.unconfirmed.delete(path);
        if (remote > this.meta.baseVersion) {
          this.meta = { baseVersion: remote, dirty: this.changes !== counted, lastSyncedAt: this.nowIso() };
          await this.saveMeta();
        }
        continue;
      }
      const version = versionOfName(path.slice(path.lastIndexOf("/") + 1)) ?? 0;
      if (committing && version > remote) continue;
      if (committing && version < remote) this.unconfirmed.delete(path);
      else if (await this.removeQuietly(path)) this.unconfirmed.delete(path);
    }
  }

  /** A version's file, downloaded and unpacked; its failures are the service's or a sentence about the file. */
  private async fetchVersion(objectPath: string): Promise<Uint8Array> {
    const packed = await this.timed(this.account.download(objectPath), this.limits.downloadMs);
    return gunzipIfNeeded(packed, objectPath, this.limits.maxUnpackedBytes);
  }

  /**
   * The remote version's file once it has passed the check; a refused file is remembered, not
   * fetched again. A vault that unpacks gzip itself gets the stream as it came, and checks it then.
   */
  private async checkedVersion(objectPath: string): Promise<DownloadedFile> {
    const packed = await this.timed(this.account.download(objectPath), this.limits.downloadMs);
    if (this.vault.replaceGzip && objectPath.endsWith(".gz")) return { bytes: packed, gzipped: true };
    let bytes: Uint8Array;
    try {
      bytes = await gunzipIfNeeded(packed, objectPath, this.limits.maxUnpackedBytes);
    } catch (e) {
      if (e instanceof UnusableFileError) return this.refuseIfWhole(objectPath, packed, syncedCopyUnreadable(e.message));
      throw e;
    }
    const check = await this.inspect(bytes);
    if (!check.ok) return this.refuseIfWhole(objectPath, packed, syncedCopyUnreadable(check.reason ?? ""));
    return { bytes, gzipped: false };
  }

  /** A downloaded file into the vault; a file the vault refuses is set aside like one the check refused. */
  private async replaceWith(objectPath: string, file: DownloadedFile): Promise<void> {
    if (!file.gzipped) return this.vault.replace(file.bytes);
    try {
      await this.vault.replaceGzip!(file.bytes);
    } catch (e) {
      if (e instanceof RefusedFileError) await this.refuseIfWhole(objectPath, file.bytes, e.message);
      throw e;
    }
  }

  /**
   * A file that failed its check is set aside for the session only when all of it arrived: the
   * account's listing gives each file's size. One that arrived short is a failed transfer, tried
   * again like one that timed out; so is one whose size the account could not say.
   */
  private async refuseIfWhole(objectPath: string, packed: Uint8Array, message: string): Promise<never> {
    const size = await this.storedSize(objectPath);
    if (size !== null && packed.byteLength < size) throw new Error(DOWNLOAD_CUT_SHORT_TEXT);
    if (size === packed.byteLength) this.refused = { objectPath, message };
    throw new Error(message);
  }

  /** The size the account lists for a file, or null when it cannot say. */
  private async storedSize(objectPath: string): Promise<number | null> {
    const slash = objectPath.lastIndexOf("/");
    const name = objectPath.slice(slash + 1);
    try {
      const listed = await this.timed(this.account.list(objectPath.slice(0, slash)), this.limits.requestMs);
      return listed.find((entry) => entry.name === name)?.size ?? null;
    } catch {
      return null;
    }
  }

  /**
   * Replaces the data with a downloaded version, first setting unsynced local changes aside. The
   * copy is taken after the download, so a change typed while the file travelled is in it; one copy
   * per remote version, rewritten when more changes came since (a retry after a failed replacement),
   * and taken again when a change lands while it is being stored. The replacement starts in the same
   * turn as the last check, so no write slips between the copy and the swap. Answers whether a write
   * landed during the swap itself: it belongs to the new data and goes up next.
   */
  private async replaceKeepingLocalChanges(objectPath: string, file: DownloadedFile): Promise<boolean> {
    for (;;) {
      const earlier = this.conflictCopy?.objectPath === objectPath ? this.conflictCopy : null;
      if (this.meta.dirty && earlier?.changes !== this.changes) {
        const counted = this.changes;
        const key = earlier?.key ?? `${backupPrefix(this.uid)}conflict:${this.nowIso()}`;
        await this.vault.flush();
        await this.options.store.set(key, await this.vault.exportBytes());
        this.conflictCopy = { objectPath, key, changes: counted };
        this.hooks.onConflictSaved?.(key);
        continue;
      }
      const counted = this.changes;
      await this.replaceWith(objectPath, file);
      return this.changes !== counted;
    }
  }
}
