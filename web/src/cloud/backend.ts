// The account's storage as the sync engine sees it: the `vaults` row, the procedure that moves it,
// and the files of the bucket `vaults`. Every path must lie in the user's own folder.

import type { SupabaseClient } from "@supabase/supabase-js";
import { UPLOAD_CACHE_CONTROL } from "../platform";

export const REFUSE_OTHER_FILES = "Refusing to touch another account’s files";
export const DOWNLOAD_FAILED = "Download failed";
export const BUCKET = "vaults";
/** The service's listing cap: a folder with more entries needs several rounds. */
export const LIST_LIMIT = 200;

export interface VaultRow {
  version: number;
  object_path: string | null;
  schema_version: number | null;
  device: string | null;
  updated_at: string | null;
}

export interface ListedFile {
  name: string;
  created_at: string | null;
  /** Bytes, as the service records them; null when it does not say. */
  size: number | null;
}

export interface VaultBackend {
  readVault(): Promise<VaultRow | null>;
  upload(path: string, bytes: Uint8Array): Promise<void>;
  download(path: string): Promise<Uint8Array>;
  commit(expected: number, newPath: string, newSchema: number, newDevice: string): Promise<number>;
  list(prefix: string): Promise<ListedFile[]>;
  remove(paths: string[]): Promise<void>;
  deleteRow(): Promise<void>;
}

export class VersionConflictError extends Error {
  constructor(message = "version_conflict") {
    super(message);
    this.name = "VersionConflictError";
  }
}

/**
 * The procedure itself answered a commit with an error: it ran and did not move the pointer, so
 * the uploaded file is no version. (A commit that went unanswered may still have moved it.)
 */
export class CommitRefusedError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "CommitRefusedError";
  }
}

function serviceError(error: { message?: string } | null | undefined, fallback: string): Error {
  return new Error(error?.message || fallback);
}

/**
 * Refuses a path outside "<uid>/". A "." or ".." segment (or an empty one) would let a path that
 * begins with the folder still leave it, so those are refused too.
 */
export function ownPath(uid: string, path: string): string {
  const inside = path.startsWith(`${uid}/`);
  const segments = path.split("/");
  if (!uid || !inside || segments.some((s) => s === "" || s === "." || s === "..")) {
    throw new Error(REFUSE_OTHER_FILES);
  }
  return path;
}

function sizeOf(metadata: Record<string, unknown> | null | undefined): number | null {
  const size = metadata?.size;
  return typeof size === "number" && Number.isFinite(size) && size >= 0 ? size : null;
}

export function vaultBackend(uid: string, client: SupabaseClient): VaultBackend {
  const bucket = () => client.storage.from(BUCKET);
  return {
    async readVault() {
      const { data, error } = await client
        .from("vaults")
        .select("version, object_path, schema_version, device, updated_at")
        .eq("user_id", uid)
        .limit(1)
        .maybeSingle();
      if (error) throw serviceError(error, "Sync failed");
      return (data as VaultRow | null) ?? null;
    },
    async upload(path, bytes) {
      const { error } = await bucket().upload(ownPath(uid, path), bytes, {
        upsert: false,
        contentType: "application/octet-stream",
        cacheControl: UPLOAD_CACHE_CONTROL,
      });
      if (error) throw serviceError(error, "Upload failed");
    },
    async download(path) {
      const { data, error } = await bucket().download(ownPath(uid, path));
      if (error) throw serviceError(error, DOWNLOAD_FAILED);
      if (!data) throw new Error(DOWNLOAD_FAILED);
      return new Uint8Array(await data.arrayBuffer());
    },
    async commit(expected, newPath, newSchema, newDevice) {
      const { data, error, status } = await client.rpc("commit_vault", {
        expected,
        new_path: ownPath(uid, newPath),
        new_schema: newSchema,
        new_device: newDevice,
      });
      if (error) {
        if (String(error.message ?? "").includes("version_conflict")) throw new VersionConflictError(error.message);
        // The database's own error code comes only from an answer of the database; a request that
        // never arrived has status 0, and a gateway's answer carries no such code.
        if (status > 0 && typeof error.code === "string" && error.code !== "") throw new CommitRefusedError(error.message || "Sync failed");
        throw serviceError(error, "Sync failed");
      }
      return Number(data);
    },
    async list(prefix) {
      ownPath(uid, `${prefix}/`.replace(/\/+$/, "/x"));
      const { data, error } = await bucket().list(prefix, {
        limit: LIST_LIMIT,
        sortBy: { column: "name", order: "desc" },
      });
      if (error) throw serviceError(error, "Listing failed");
      return (data ?? [])
        .filter((e) => e.id)
        .map((e) => ({ name: e.name, created_at: e.created_at ?? null, size: sizeOf(e.metadata) }));
    },
    async remove(paths) {
      if (paths.length === 0) return;
      const { error } = await bucket().remove(paths.map((p) => ownPath(uid, p)));
      if (error) throw serviceError(error, "Removing failed");
    },
    async deleteRow() {
      const { error } = await client.from("vaults").delete().eq("user_id", uid);
      if (error) throw serviceError(error, "Deleting failed");
    },
  };
}
