// Table versions: every write names the tables it changed, every query names the tables it reads,
// and a query re-reads only when one of its tables moved on.

type VersionListener = () => void;
type ChangeListener = (keys: string[]) => void;

let counter = 0;
const versions = new Map<string, number>();
const versionListeners = new Set<VersionListener>();
const changeListeners = new Set<ChangeListener>();

export function versionOf(key: string): number {
  return versions.get(key) ?? 0;
}

/** The largest version among the keys; 0 when none was ever invalidated. */
export function versionOfKeys(keys: readonly string[]): number {
  let max = 0;
  for (const key of keys) max = Math.max(max, versionOf(key));
  return max;
}

export function invalidate(...keys: string[]): void {
  counter += 1;
  for (const key of keys) versions.set(key, counter);
  for (const listener of [...versionListeners]) listener();
  for (const listener of [...changeListeners]) listener(keys);
}

export function onVersionChange(listener: VersionListener): () => void {
  versionListeners.add(listener);
  return () => void versionListeners.delete(listener);
}

export function onTablesChanged(listener: ChangeListener): () => void {
  changeListeners.add(listener);
  return () => void changeListeners.delete(listener);
}
