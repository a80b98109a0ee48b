// Favourite playlists: the pinned URIs of the `music` section, in the student's own order, over the
// list the account reports. Pure.

export interface Pinnable {
  uri: string;
}

/** Favourites (the pinned URIs present in the list, in pinned order) and the rest (list order). */
export function splitFavourites<T extends Pinnable>(list: readonly T[], pinned: readonly string[]): { favourites: T[]; rest: T[] } {
  const byUri = new Map(list.map((p) => [p.uri, p] as const));
  const seen = new Set<string>();
  const favourites: T[] = [];
  for (const uri of pinned) {
    const found = byUri.get(uri);
    if (found && !seen.has(uri)) {
      seen.add(uri);
      favourites.push(found);
    }
  }
  return { favourites, rest: list.filter((p) => !seen.has(p.uri)) };
}

/** Removes the URI when pinned, else appends it. */
export function togglePin(pinned: readonly string[], uri: string): string[] {
  return pinned.includes(uri) ? pinned.filter((u) => u !== uri) : [...pinned, uri];
}

/**
 * Moves `uri` to index `to` of the pinned list (held to its ends); unchanged when it is not pinned.
 * A drag passes the target's index, Alt+↑/↓ the neighbour's.
 */
export function movePinned(pinned: readonly string[], uri: string, to: number): string[] {
  const from = pinned.indexOf(uri);
  if (from < 0) return [...pinned];
  const next = pinned.filter((u) => u !== uri);
  const at = Math.max(0, Math.min(next.length, Math.trunc(to)));
  next.splice(at, 0, uri);
  return next;
}

/** The pinned URIs of the `music` section, with anything that is not text left out. */
export function pinnedUris(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
}
