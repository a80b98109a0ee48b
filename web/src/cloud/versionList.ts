// Which stored files are versions. The account's row points at one file, the current version; every
// file is uploaded before the pointer moves to it, so the folder also holds files no commit points
// to: an upload whose reply was lost, or whose device closed before it could commit, and another
// device's upload on its way to its commit. Pure: the files as listed and the row as read come in.

export interface StoredFile {
  path: string;
  /** The number its name begins with. */
  version: number;
  createdAt: string | null;
}

export interface CurrentVersion {
  version: number;
  objectPath: string | null;
}

/** The number a version's file name begins with ("00000003-….sqlite" is 3), or null. */
export function versionOfName(name: string): number | null {
  const prefix = name.split("-")[0] ?? "";
  if (!/^\d+$/.test(prefix)) return null;
  const version = Number(prefix);
  return Number.isFinite(version) ? version : null;
}

/**
 * The versions, newest first, one file per number. At the current number only the file the row
 * points at is a version; above it nothing is committed yet. Below it, each number was committed
 * once: when several files carry it, the later one is taken, since a device whose upload went
 * unanswered uploads again and commits that second file. Without a row nothing is committed.
 */
export function committedVersions(files: readonly StoredFile[], current: CurrentVersion | null): StoredFile[] {
  if (!current || current.version <= 0) return [];
  const byNumber = new Map<number, StoredFile>();
  for (const file of files) {
    if (file.version > current.version) continue;
    if (file.version === current.version && file.path !== current.objectPath) continue;
    const earlier = byNumber.get(file.version);
    if (!earlier || later(file, earlier)) byNumber.set(file.version, file);
  }
  return [...byNumber.values()].sort((a, b) => b.version - a.version);
}

function later(a: StoredFile, b: StoredFile): boolean {
  const x = a.createdAt ?? "";
  const y = b.createdAt ?? "";
  return x !== y ? x > y : a.path > b.path;
}

/**
 * The files pruning removes: every file below the oldest of the `kept` newest versions, and the
 * files at the current number the row does not point at (that number is taken, so they can never
 * be committed). Files above the current number are left alone: another device may be about to
 * commit one of them. Between the two, a second file of an older number stays until it falls
 * below the kept ones: which of the two was committed cannot be told for certain.
 */
export function staleFiles(files: readonly StoredFile[], current: CurrentVersion | null, kept: number): string[] {
  if (!current || current.version <= 0) return [];
  const versions = committedVersions(files, current);
  const oldestKept = versions.length > kept ? versions[kept - 1]!.version : -Infinity;
  return files
    .filter((f) => f.version < oldestKept || (f.version === current.version && f.path !== current.objectPath))
    .map((f) => f.path);
}
