// A read made before the component that shows it has mounted, and the version its tables had when
// it began: \`useQuery\` takes it as its first data, and reads again only if a table has moved on since.
// Apart from the hooks so that start-up can read before the screens' script (React among it) arrives.
import { versionOfKeys } from "./versions";

/** What a query read before its component mounted, and the version its tables had when the read began. */
export interface Preread<T> {
  data: T;
  version: number;
}

/** Reads as \`useQuery\` would on mount, for a component that is about to mount (its \`preread\`). */
export async function preread<T>(keys: readonly string[], fetcher: () => Promise<T>): Promise<Preread<T>> {
  const version = versionOfKeys(keys);
  return { data: await fetcher(), version };
}
