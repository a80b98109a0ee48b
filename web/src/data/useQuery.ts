import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { errorMessage } from "./errors";
import type { Preread } from "./preread";
import { onVersionChange, versionOfKeys } from "./versions";

export { dropReadsAhead, preread, startReadAhead, takeReadAhead, type Preread } from "./preread";
import { startReadAhead, takeReadAhead } from "./preread";

/** The read started ahead for this mount (`startReadAhead`), taken when it mounts, as `useQuery`'s preread. */
function useReadAhead<T>(name: string, args: string): Preread<T> | Promise<Preread<T>> | undefined {
  const [ahead] = useState(() => takeReadAhead<T>(name, args));
  return ahead;
}

/**
 * A page's read that a move to the page may start ahead, under one name and with the arguments
 * compared the same way on both sides: `start` at the move, and `useTaken` in the mount that shows
 * it, as `useQuery`'s preread (with `keys` and `read` as its keys and fetcher).
 */
export interface AheadRead<A extends unknown[], T> {
  keys: readonly string[];
  read: (...args: A) => () => Promise<T>;
  /** Settles once the read has answered (its answer then waits for the mount) or failed. */
  start: (...args: A) => Promise<void>;
  useTaken: (...args: A) => Preread<T> | Promise<Preread<T>> | undefined;
}

export function aheadRead<A extends unknown[], T>(name: string, keys: readonly string[], read: (...args: A) => () => Promise<T>): AheadRead<A, T> {
  const argsText = (args: A) => JSON.stringify(args);
  return {
    keys,
    read,
    start: (...args) => startReadAhead(name, argsText(args), keys, read(...args)),
    useTaken: (...args) => useReadAhead<T>(name, argsText(args)),
  };
}

export interface QueryState<T> {
  data: T | undefined;
  error: string | null;
  loading: boolean;
  reload: () => void;
}


/**
 * Reads with `fetcher` on mount, when a named table is invalidated, on `reload` and when a dep
 * changes. Old data stays visible while re-reading and after a failed re-read. With `preread`, the
 * first render already has its data, and the mount's read is that one unless a table has moved on
 * since it began. A preread still on its way (a read started ahead, `startReadAhead`) is the mount's
 * read the same way once it answers; if it fails, the mount reads itself.
 */
export function useQuery<T>(
  keys: readonly string[],
  fetcher: () => Promise<T>,
  deps: readonly unknown[] = [],
  preread?: Preread<T> | Promise<Preread<T>>,
): QueryState<T> {
  const joined = keys.join("|");
  const readVersion = useCallback(() => versionOfKeys(joined === "" ? [] : joined.split("|")), [joined]);
  const version = useSyncExternalStore(onVersionChange, readVersion, readVersion);

  const fetcherRef = useRef(fetcher);
  fetcherRef.current = fetcher;

  const [reloads, setReloads] = useState(0);
  const [state, setState] = useState<{ data: T | undefined; error: string | null; loading: boolean }>(() =>
    preread && !(preread instanceof Promise)
      ? { data: preread.data, error: null, loading: false }
      : { data: undefined, error: null, loading: true },
  );
  // The mount's own read, if it was made before: used by the first run of the effect only.
  const mountRead = useRef(preread ?? null);

  useEffect(() => {
    const before = mountRead.current;
    mountRead.current = null;
    if (before !== null && !(before instanceof Promise) && before.version === version) return;
    let current = true;
    const read = () => {
      setState((s) => (s.loading ? s : { ...s, loading: true }));
      fetcherRef.current().then(
        (data) => {
          if (current) setState({ data, error: null, loading: false });
        },
        (e: unknown) => {
          if (current) setState((s) => ({ data: s.data, error: errorMessage(e), loading: false }));
        },
      );
    };
    if (before instanceof Promise) {
      // A table that moves on while it is still on its way runs this effect again, which drops it.
      before.then(
        (answered) => {
          if (!current) return;
          if (answered.version === readVersion()) setState({ data: answered.data, error: null, loading: false });
          else read();
        },
        () => {
          if (current) read();
        },
      );
    } else read();
    return () => {
      current = false;
    };
    // The caller's deps are spread in, as with an effect's own list, which the rule cannot follow;
    // the fetcher itself is read from its ref so that a new function each render does not refetch.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [joined, version, reloads, ...deps]);

  const reload = useCallback(() => setReloads((n) => n + 1), []);
  return { ...state, reload };
}
