import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, waitFor } from "../test/render";
import { VirtualRows, type VirtualRowsProps } from "./VirtualRows";

afterEach(async () => {
  await cleanup();
  vi.restoreAllMocks();
});

/** Counts every read of layout or computed style the page makes while `spied` is on. */
function layoutReads() {
  const reads: string[] = [];
  const proto = HTMLElement.prototype;
  const offsetHeight = Object.getOwnPropertyDescriptor(proto, "offsetHeight")!;
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    reads.push("getBoundingClientRect");
    return new DOMRect(0, 0, 0, 0);
  });
  vi.spyOn(proto, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    reads.push("offsetHeight");
    return offsetHeight.get!.call(this) as number;
  });
  const computed = window.getComputedStyle.bind(window);
  vi.spyOn(window, "getComputedStyle").mockImplementation((element, pseudo) => {
    reads.push("getComputedStyle");
    return computed(element, pseudo);
  });
  return reads;
}

const list = (count: number, measureAfterPaint: boolean, more: Partial<VirtualRowsProps> = {}) => (
  <div role="list">
    <VirtualRows
      {...more}
      count={count}
      estimateSize={40}
      measureAfterPaint={measureAfterPaint}
      rowKey={(i) => i}
      renderRow={(i, place) => (
        <div {...place} role="listitem">
          Row {i + 1}
        </div>
      )}
    />
  </div>
);

const rowsDrawn = (container: HTMLElement) => [...container.querySelectorAll('[role="listitem"]')].map((row) => row.textContent);

describe("VirtualRows", () => {
  it("measuring after the paint, draws its first rows without reading layout, and looks for its scroller in the frame after", async () => {
    const reads = layoutReads();
    const r = await render(list(30, true));
    expect(rowsDrawn(r.container).slice(0, 3)).toEqual(["Row 1", "Row 2", "Row 3"]);
    expect(reads).toEqual([]);
    await waitFor(() => reads.includes("getComputedStyle"), { what: "the scroller looked for after the paint" });
    expect(rowsDrawn(r.container).slice(0, 3)).toEqual(["Row 1", "Row 2", "Row 3"]);
  });

  it("measuring after the paint, finds its scroller while empty and reads no layout when its rows come", async () => {
    const reads = layoutReads();
    const r = await render(list(0, true));
    expect(reads).toContain("getComputedStyle");
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 20)));
    reads.length = 0;
    await r.rerender(list(30, true));
    expect(rowsDrawn(r.container).slice(0, 3)).toEqual(["Row 1", "Row 2", "Row 3"]);
    expect(reads).toEqual([]);
  });

  it("measuring after the paint, a list expected below the first screen draws only its first rows, reading no layout", async () => {
    const reads = layoutReads();
    const r = await render(list(30, true, { estimatedTop: (window.innerHeight || 800) + 400, overscan: 5 }));
    // Before the first paint, no more than two rows beyond the edge: the rest of the overscan after it.
    expect(rowsDrawn(r.container)).toEqual(["Row 1", "Row 2", "Row 3"]);
    expect(reads).toEqual([]);
    // The rows not drawn are still sized for, so the page is as long as it will be.
    const gap = r.container.querySelector<HTMLElement>(".virtual-gap:last-child");
    expect(gap?.style.height).toBe(`${27 * 40}px`);
  });

  it("otherwise finds its scroller and measures its rows as it draws them", async () => {
    const reads = layoutReads();
    const r = await render(list(30, false));
    expect(rowsDrawn(r.container).length).toBeGreaterThan(0);
    expect(reads).toContain("getComputedStyle");
    expect(reads).toContain("offsetHeight");
  });
});
