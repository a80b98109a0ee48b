// The sync engine: whole-file versions of one user's database. Each upload is a new numbered file
// and one compare-and-set of the account's pointer; a device that finds a newer version downloads
// it, first setting its own unsynced changes aside as a conflict copy, so neither side loses work.

import { SCHEMA_VERSION as NEWEST_MIGRATION } from "../data/migrations";
import { VersionConflictError, type VaultBackend } from "./backend";
import { deviceLabel as defaultDeviceLabel } from "./device";
import { readableFailure } from "./authTexts";
import { canCompress, gunzipIfNeeded, gzipBytes, MAX_UNPACKED_BYTES, UnusableFileError } from "./gzip";
import type { KeyValueStore } from "../data/web/webStore";
import type { InspectResult, Vault } from "./vault";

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
export const syncedCopyUnreadable = (reason: string) => `The synced copy couldn’t be opened: ${reason}`;

class TimedOut extends Error {
  constructor() {
    super(STOPPED_ANSWERING_TEXT);
    this.name = "TimedOut";
  }
}

export interface VersionEntry {
  path: string;
  version: number;
  createdAt: string | null;
}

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
   * No timer and no change tracking any more: a stopped engine whose account was signed out must
   * neither mark that account dirty nor write its bookkeeping over "sync:<uid>" again.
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

  async versions(): Promise<VersionEntry[]> {
    const listed = await this.backend.list(`${this.uid}/db`);
    return listed
      .filter((entry) => /^\d+$/.test(entry.name.split("-")[0] ?? ""))
      .map((entry) => ({
        path: `${this.uid}/db/${entry.name}`,
        version: Number(entry.name.split("-")[0]),
        createdAt: entry.created_at ?? null,
      }))
      .filter((v) => Number.isFinite(v.version))
      .sort((a, b) => b.version - a.version);
  }

  async prune(): Promise<void> {
    const stale = (await this.versions()).slice(VERSIONS_KEPT).map((v) => v.path);
    await this.backend.remove(stale);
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
      if (!this.hooks.isOnline()) this.setStatus({ state: "offline", lastSyncedAt: this.meta.lastSyncedAt });
      else this.setStatus({ state: "error", lastSyncedAt: this.meta.lastSyncedAt, message: messageOf(e) || "Sync failed" });
      this.schedule(RETRY_MS);
    }
  }

  /** One pass; answers whether another pass should follow. */
  private async pass(): Promise<boolean> {
    const row = await this.timed(this.backend.readVault(), this.limits.requestMs);
    const remote = row?.version ?? 0;

    if (remote > this.meta.baseVersion && row?.object_path) {
      const bytes = await this.checkedVersion(row.object_path);
      const wroteDuring = await this.replaceKeepingLocalChanges(row.object_path, bytes);
      this.meta = { baseVersion: remote, dirty: wroteDuring, lastSyncedAt: this.nowIso() };
      this.conflictCopy = null;
      await this.saveMeta();
      await this.hooks.onRemoteApplied?.();
      return true;
    }

    if (!this.meta.dirty && remote !== 0) return false;
    if (remote === 0 && !this.meta.dirty && this.meta.baseVersion === 0 && !(await this.hasContent())) return false;

    await this.vault.flush();
    const counted = this.changes;
    const next = remote + 1;
    const compress = this.options.compress();
    const path = `${this.uid}/db/${String(next).padStart(8, "0")}-${this.options.uuid()}.sqlite${compress ? ".gz" : ""}`;
    const raw = await this.vault.exportBytes();
    const body = compress ? await gzipBytes(raw) : raw;
    const limits = this.limits;
    try {
      await this.timed(this.backend.upload(path, body), limits.uploadMs + Math.round((body.byteLength / (1024 * 1024)) * limits.uploadMsPerMiB));
    } catch (e) {
      // A file that arrives after the time-out is no version: take it away again if it got there.
      if (e instanceof TimedOut) await this.removeQuietly(path);
      throw e;
    }
    let committed: number;
    try {
      committed = await this.timed(this.backend.commit(remote, path, SCHEMA_VERSION, this.options.deviceLabel()), limits.requestMs);
    } catch (e) {
      await this.removeQuietly(path);
      if (e instanceof VersionConflictError) return true;
      throw e;
    }
    this.meta = { baseVersion: committed, dirty: this.changes !== counted, lastSyncedAt: this.nowIso() };
    await this.saveMeta();
    void this.prune().catch(() => {});
    return this.meta.dirty;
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

  /** Removes an uploaded file that became no version; a failure (or no answer) is left to pruning. */
  private async removeQuietly(path: string): Promise<void> {
    await this.timed(this.backend.remove([path]), this.limits.requestMs).catch(() => {});
  }

  /** A version's file, downloaded and unpacked; its failures are the service's or a sentence about the file. */
  private async fetchVersion(objectPath: string): Promise<Uint8Array> {
    const packed = await this.timed(this.backend.download(objectPath), this.limits.downloadMs);
    return gunzipIfNeeded(packed, objectPath, this.limits.maxUnpackedBytes);
  }

  /** The remote version's file once it has passed the check; a refused file is remembered, not fetched again. */
  private async checkedVersion(objectPath: string): Promise<Uint8Array> {
    if (this.refused?.objectPath === objectPath) throw new Error(this.refused.message);
    let bytes: Uint8Array;
    try {
      bytes = await this.fetchVersion(objectPath);
    } catch (e) {
      // Only an unusable file is final; a download that failed is simply tried again.
      if (e instanceof UnusableFileError) this.refuse(objectPath, syncedCopyUnreadable(e.message));
      throw e;
    }
    const check = await this.inspect(bytes);
    if (!check.ok) this.refuse(objectPath, syncedCopyUnreadable(check.reason ?? ""));
    return bytes;
  }

  private refuse(objectPath: string, message: string): never {
    this.refused = { objectPath, message };
    throw new Error(message);
  }

  /**
   * Replaces the data with a downloaded version, first setting unsynced local changes aside. The
   * copy is taken after the download, so a change typed while the file travelled is in it; one copy
   * per remote version, rewritten when more changes came since (a retry after a failed replacement),
   * and taken again when a change lands while it is being stored. The replacement starts in the same
   * turn as the last check, so no write slips between the copy and the swap. Answers whether a write
   * landed during the swap itself: it belongs to the new data and goes up next.
   */
  private async replaceKeepingLocalChanges(objectPath: string, bytes: Uint8Array): Promise<boolean> {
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
      await this.vault.replace(bytes);
      return this.changes !== counted;
    }
  }
}
