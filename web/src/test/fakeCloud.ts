// In-memory stand-ins for the sync engine's two sides: a vault whose "database" is a text, and an
// account backend with the same compare-and-set and listing cap as the hosted one.

import { VersionConflictError, type ListedFile, type VaultBackend, type VaultRow } from "../cloud/backend";
import type { Vault } from "../cloud/vault";

const encode = (text: string) => new TextEncoder().encode(text);
export const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

export interface FakeVault extends Vault {
  text: string;
  /** Whether hasContent's count is above 0. */
  content: boolean;
  /** A local write: changes the text and tells the listeners. */
  write(text: string): void;
  replaced: string[];
}

export function fakeVault(text = "", content = text !== ""): FakeVault {
  const listeners = new Set<() => void>();
  const vault: FakeVault = {
    text,
    content,
    replaced: [],
    write(next) {
      vault.text = next;
      vault.content = true;
      for (const l of [...listeners]) l();
    },
    select: async () => [{ n: vault.content ? 1 : 0 }],
    exportBytes: async () => encode(vault.text),
    replace: async (bytes) => {
      vault.text = decode(bytes);
      vault.content = vault.text !== "";
      vault.replaced.push(vault.text);
    },
    flush: async () => {},
    onChange: (l) => {
      listeners.add(l);
      return () => void listeners.delete(l);
    },
    inspect: async () => ({ ok: true }),
  };
  return vault;
}

export interface FakeAccount {
  row: (VaultRow & { user_id: string }) | null;
  objects: Map<string, { bytes: Uint8Array; createdAt: string }>;
  calls: string[];
  /** Runs once before the next commit is decided (another device getting in first). */
  beforeCommit: (() => void) | null;
  /** Runs once during the next upload (a local change while the file travels). */
  duringUpload: (() => void) | null;
  /**
   * Holds the next download open until `release` is called; `reached` settles once the download
   * has begun, so a test can act while the file travels.
   */
  holdNextDownload(): { reached: Promise<void>; release: () => void };
  /** Another device's commit of a file with the given content (text, or the stored bytes as they are). */
  commitDirect(path: string, content: string | Uint8Array): number;
  backend(uid: string): VaultBackend;
}

export function fakeAccount(listCap = 200): FakeAccount {
  let clock = 0;
  let held: { arrived: () => void; open: Promise<void> } | null = null;
  const stamp = () => new Date(Date.UTC(2026, 0, 1) + (clock += 1000)).toISOString();
  const account: FakeAccount = {
    row: null,
    objects: new Map(),
    calls: [],
    beforeCommit: null,
    duringUpload: null,
    holdNextDownload() {
      let arrived = () => {};
      let release = () => {};
      const reached = new Promise<void>((done) => (arrived = done));
      const open = new Promise<void>((done) => (release = done));
      held = { arrived, open };
      return { reached, release };
    },
    commitDirect(path, content) {
      account.objects.set(path, { bytes: typeof content === "string" ? encode(content) : content, createdAt: stamp() });
      const version = (account.row?.version ?? 0) + 1;
      account.row = { user_id: "u", version, object_path: path, schema_version: 5, device: "Mac", updated_at: stamp() };
      return version;
    },
    backend(uid) {
      return {
        readVault: async () => {
          account.calls.push("readVault");
          return account.row ? { ...account.row } : null;
        },
        upload: async (path, bytes) => {
          account.calls.push(`upload ${path}`);
          if (account.objects.has(path)) throw new Error("The resource already exists");
          const during = account.duringUpload;
          account.duringUpload = null;
          during?.();
          account.objects.set(path, { bytes, createdAt: stamp() });
        },
        download: async (path) => {
          account.calls.push(`download ${path}`);
          const hold = held;
          held = null;
          if (hold) {
            hold.arrived();
            await hold.open;
          }
          const o = account.objects.get(path);
          if (!o) throw new Error("Object not found");
          return o.bytes;
        },
        commit: async (expected, newPath, newSchema, newDevice) => {
          account.calls.push(`commit ${expected}`);
          const before = account.beforeCommit;
          account.beforeCommit = null;
          before?.();
          if ((account.row?.version ?? 0) !== expected) throw new VersionConflictError();
          const version = expected + 1;
          account.row = {
            user_id: uid,
            version,
            object_path: newPath,
            schema_version: newSchema,
            device: newDevice,
            updated_at: stamp(),
          };
          return version;
        },
        list: async (prefix): Promise<ListedFile[]> => {
          account.calls.push(`list ${prefix}`);
          return [...account.objects.entries()]
            .filter(([p]) => p.startsWith(`${prefix}/`) && !p.slice(prefix.length + 1).includes("/"))
            .map(([p, o]) => ({ name: p.slice(prefix.length + 1), created_at: o.createdAt, size: o.bytes.byteLength }))
            .sort((a, b) => (a.name < b.name ? 1 : -1))
            .slice(0, listCap);
        },
        remove: async (paths) => {
          account.calls.push(`remove ${paths.length}`);
          for (const p of paths) account.objects.delete(p);
        },
        deleteRow: async () => {
          account.calls.push("deleteRow");
          account.row = null;
        },
      };
    },
  };
  return account;
}
