// Long lists draw only the rows near the screen. The rows stay plain children of the caller's list
// element (so its styles and roles still apply); empty blocks stand in for the rows above and below,
// sized from the rows measured so far. The page's own scroller scrolls them: the list is one part of
// a page, not a box of its own.
import { defaultRangeExtractor, measureElement, observeElementRect, useVirtualizer, type Range, type Virtualizer } from "@tanstack/react-virtual";
import { Fragment, useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** What a row spreads onto its outermost element: the measuring ref and its place in the list. */
export interface VirtualRowProps {
  ref: (element: HTMLElement | null) => void;
  "data-index": number;
  "aria-setsize": number;
  "aria-posinset": number;
}

export interface VirtualRowsProps {
  count: number;
  /** A row's height in pixels before it has been measured. */
  estimateSize: number;
  rowKey: (index: number) => string | number;
  renderRow: (index: number, rowProps: VirtualRowProps) => ReactNode;
  /** Rows drawn beyond each edge of the screen, so a fast scroll or the Tab key finds them there. */
  overscan?: number;
  /**
   * For a list that appears with a page's first screen: none of its rows is measured until a frame
   * with them was painted (they are then measured as the browser lays them out), so drawing them
   * never makes the page lay itself out while it is rendered. A list drawn with rows from the start
   * also waits for that frame to look for its scroller, drawing the rows a window's height from its
   * top until then: a page that opens at its top shows no row that is not drawn.
   */
  measureAfterPaint?: boolean;
  /**
   * With `measureAfterPaint`: where the list is expected to start within the scroller's content
   * until its real place is read (after the paint). A list further down the page, below the first
   * screen, then draws only its first rows (for the Tab key) instead of a screenful of rows nobody
   * sees; the figure only chooses the rows of the first frame.
   */
  estimatedTop?: number;
}

/** The nearest ancestor that scrolls vertically; the document's scroller when none does. */
function scrollerOf(element: HTMLElement | null): HTMLElement | null {
  for (let at = element?.parentElement ?? null; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if (overflow === "auto" || overflow === "scroll") return at;
  }
  return (document.scrollingElement as HTMLElement | null) ?? null;
}

/**
 * The scroller's size, or the window's while it has none: a page that has not been laid out yet
 * (or a test document, which never is) still draws its first screenful rather than nothing.
 */
function observeRect(instance: Virtualizer<HTMLElement, HTMLElement>, cb: (rect: { width: number; height: number }) => void) {
  return observeElementRect(instance, (rect) =>
    cb(rect.height > 0 ? rect : { width: rect.width || window.innerWidth, height: window.innerHeight || 800 }),
  );
}

/**
 * A row's size from the browser's own layout (a resize observer's report) only; a row just drawn
 * keeps the size it had or its estimate until that report comes, rather than being read at once.
 */
function measureLaidOut(element: HTMLElement, entry: ResizeObserverEntry | undefined, instance: Virtualizer<HTMLElement, HTMLElement>): number {
  if (entry) return measureElement(element, entry, instance);
  const index = instance.indexFromElement(element);
  return instance.itemSizeCache.get(instance.options.getItemKey(index)) ?? instance.options.estimateSize(index);
}

/** Rows drawn beyond each edge of the screen before the first frame with rows is painted. */
const FIRST_FRAME_OVERSCAN = 2;

/** The window's size, standing in for the scroller's until it is looked for. */
const windowRect = () => ({ width: window.innerWidth, height: window.innerHeight || 800 });

/** The list's top within the scroller's content: where its first row would start. */
function offsetIn(scroller: HTMLElement, element: HTMLElement): number {
  return Math.round(element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop);
}

export function VirtualRows({ count, estimateSize, rowKey, renderRow, overscan = 8, measureAfterPaint = false, estimatedTop = 0 }: VirtualRowsProps) {
  const start = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  // Whether a frame with rows in it has been painted (from the start, unless the caller asked to
  // wait for one): until then no row is measured.
  const [painted, setPainted] = useState(!measureAfterPaint);
  const empty = count === 0;
  const [margin, setMargin] = useState(measureAfterPaint ? estimatedTop : 0);
  // The row holding the focus stays drawn when it scrolls away, so the focus is never dropped.
  const focused = useRef<number | null>(null);

  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range);
    const pinned = focused.current;
    if (pinned === null || pinned >= range.count || indexes.includes(pinned)) return indexes;
    return [...indexes, pinned].sort((a, b) => a - b);
  }, []);

  const virtualizer = useVirtualizer<HTMLElement, HTMLElement>({
    count,
    estimateSize: () => estimateSize,
    getItemKey: rowKey,
    getScrollElement: () => scroller,
    observeElementRect: observeRect,
    scrollMargin: margin,
    // Until the first frame with rows is painted, only a few rows beyond the screen's edge are drawn:
    // every row drawn then is built, styled and laid out before that frame, and the rows further
    // out (for a fast scroll or the Tab key, which reach them only later) are drawn just after it,
    // with the measuring render that follows the paint anyway.
    overscan: painted ? overscan : Math.min(overscan, FIRST_FRAME_OVERSCAN),
    rangeExtractor,
    ...(measureAfterPaint && { initialRect: windowRect() }),
    ...(!painted && { measureElement: measureLaidOut }),
  });

  useEffect(() => {
    if (painted || empty) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted(true));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [painted, empty]);
  // Looking for the scroller reads the ancestors' styles, and observing it reads its size: done
  // at once while the list is empty (the page around it is still small then), otherwise once its
  // first rows were painted.
  useLayoutEffect(() => {
    if (!scroller && (painted || empty)) setScroller(scrollerOf(start.current));
  }, [scroller, painted, empty]);
  // Whatever stands above the list (a banner, rows read later) moves it: its top is read again once
  // the scroller is known and whenever the scroller or its content changes size.
  useLayoutEffect(() => {
    if (!scroller) return;
    const measure = () => {
      if (start.current) setMargin(offsetIn(scroller, start.current));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(scroller);
    for (const child of scroller.children) observer.observe(child);
    return () => observer.disconnect();
  }, [scroller]);
  useEffect(() => {
    const list = start.current?.parentElement;
    if (!list) return;
    const onFocus = (e: FocusEvent) => {
      const row = (e.target as HTMLElement | null)?.closest?.("[data-index]");
      focused.current = row && list.contains(row) ? Number(row.getAttribute("data-index")) : null;
    };
    const onBlur = (e: FocusEvent) => {
      if (!list.contains(e.relatedTarget as Node | null)) focused.current = null;
    };
    list.addEventListener("focusin", onFocus);
    list.addEventListener("focusout", onBlur);
    return () => {
      list.removeEventListener("focusin", onFocus);
      list.removeEventListener("focusout", onBlur);
    };
  }, []);

  const items = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();
  const parts: ReactNode[] = [];
  let cursor = 0;
  for (const item of items) {
    const top = item.start - margin;
    if (top > cursor) parts.push(<div key={`gap-${item.index}`} className="virtual-gap" aria-hidden style={{ height: top - cursor }} />);
    parts.push(
      <Fragment key={item.key}>
        {renderRow(item.index, {
          ref: virtualizer.measureElement,
          "data-index": item.index,
          "aria-setsize": count,
          "aria-posinset": item.index + 1,
        })}
      </Fragment>,
    );
    cursor = Math.max(cursor, item.end - margin);
  }
  return (
    <>
      <div ref={start} className="virtual-start" aria-hidden />
      {parts}
      {total > cursor && <div className="virtual-gap" aria-hidden style={{ height: total - cursor }} />}
    </>
  );
}
