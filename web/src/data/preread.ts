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

/**
 * Reads started ahead of the component that will show them, by name: the latest one of each name,
 * with its answer once it has come (and the keys to tell whether it is still current).
 */
const ahead = new Map<string, { args: string; keys: readonly string[]; read: Promise<Preread<unknown>>; answered?: Preread<unknown> }>();

/**
 * Starts a page's read now, while the page is still to render: a move to a page reads its data
 * during the render that opens it instead of after. `args` says what the read was for (the day,
 * say); the page's mount takes it with `takeReadAhead` only for the same `args`. A read that fails
 * is forgotten, and the page reads itself. Settles (never fails) once the read has answered and
 * its answer is held for the mount, or has failed.
 */
export function startReadAhead<T>(name: string, args: string, keys: readonly string[], fetcher: () => Promise<T>): Promise<void> {
  const read = preread(keys, fetcher);
  const entry: { args: string; keys: readonly string[]; read: Promise<Preread<unknown>>; answered?: Preread<unknown> } = { args, keys, read };
  ahead.set(name, entry);
  return read.then(
    (answered) => {
      entry.answered = answered;
    },
    () => {
      if (ahead.get(name) === entry) ahead.delete(name);
    },
  );
}

/**
 * Forgets every read started ahead that no mount has taken: a read is for the page its move opens,
 * and a later move (or a move back) leaves it to a page that may mount much later, when what it
 * read (the cards due, say) has moved on with the clock.
 */
export function dropReadsAhead(): void {
  ahead.clear();
}

/**
 * The read started ahead under `name` for `args`, if there is one: handed out once (to the mount
 * that shows it), whether or not it has answered yet. One that has answered, with none of its
 * tables moved on since it began, is handed out as its answer: the mount's first render then shows
 * it, as a page's first visit does when its read is quicker than its script's load, instead of
 * rendering its loading state first and the answer a task or a frame later.
 */
export function takeReadAhead<T>(name: string, args: string): Preread<T> | Promise<Preread<T>> | undefined {
  const entry = ahead.get(name);
  if (!entry) return undefined;
  ahead.delete(name);
  if (entry.args !== args) return undefined;
  if (entry.answered && entry.answered.version === versionOfKeys(entry.keys)) return entry.answered as Preread<T>;
  return entry.read as Promise<Preread<T>>;
}
