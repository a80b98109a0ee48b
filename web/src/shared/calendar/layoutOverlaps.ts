// Side-by-side columns for the timed items of one day: items that overlap, directly or through a
// chain, share one column count; a lone item takes the full width.
import type { CalendarItem } from "./items";

export interface PlacedItem<T> {
  item: T;
  column: number;
  columns: number;
}

/** An item without an end is drawn half an hour long. */
export const UNTIMED_LENGTH = 30;

export function itemEnd(item: Pick<CalendarItem, "start" | "end">): number {
  return item.end ?? (item.start ?? 0) + UNTIMED_LENGTH;
}

export function layoutOverlaps<T extends Pick<CalendarItem, "start" | "end">>(items: readonly T[]): PlacedItem<T>[] {
  const sorted = [...items].sort((a, b) => (a.start ?? 0) - (b.start ?? 0));
  const placed: PlacedItem<T>[] = [];
  let cluster: PlacedItem<T>[] = [];
  let latestEnd = -1;
  const close = () => {
    const columns = Math.max(1, Math.max(...cluster.map((p) => p.column)) + 1);
    for (const p of cluster) p.columns = columns;
    cluster = [];
  };
  for (const item of sorted) {
    const start = item.start ?? 0;
    if (start >= latestEnd && cluster.length > 0) close();
    const busy = new Set(cluster.filter((p) => itemEnd(p.item) > start).map((p) => p.column));
    let column = 0;
    while (busy.has(column)) column += 1;
    const entry = { item, column, columns: 1 };
    cluster.push(entry);
    placed.push(entry);
    latestEnd = Math.max(latestEnd, itemEnd(item));
  }
  if (cluster.length > 0) close();
  return placed;
}
