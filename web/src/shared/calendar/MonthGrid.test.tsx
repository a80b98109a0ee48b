import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, click, key, render } from "../../test/render";
import { compactTime, sortItems, type CalendarItem } from "./items";
import { MonthGrid } from "./MonthGrid";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 9, 14, 9, 0));
});
afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

const item = (id: number, date: string, start: number | null, type: CalendarItem["type"] = "assignment", extra = {}): CalendarItem => ({
  type,
  id,
  date,
  start,
  end: null,
  title: `Item ${id}`,
  color: "#1F7A89",
  ref: { status: "todo" },
  ...extra,
});

describe("MonthGrid", () => {
  it("draws 42 days from the Monday given, faint outside the month, today marked", async () => {
    const r = await render(<MonthGrid monthOf="2026-10-01" from="2026-09-28" items={[]} onOpen={() => {}} onMove={() => {}} />);
    const cells = [...r.container.querySelectorAll(".month-cell")];
    expect(cells).toHaveLength(42);
    expect(cells[0]!.classList.contains("outside")).toBe(true);
    expect(cells[4]!.classList.contains("outside")).toBe(false);
    expect(cells[16]!.classList.contains("today")).toBe(true);
    expect(r.container.querySelector(".month-head")!.textContent).toBe("MonTueWedThuFriSatSun");
    // without a selection handler a day is not a button
    expect(cells[3]!.getAttribute("role")).toBeNull();
  });

  it("shows three pills a day and counts the rest, sorted untimed first", async () => {
    const items = [
      item(1, "2026-10-14", 600),
      item(2, "2026-10-14", null, "session"),
      item(3, "2026-10-14", 540, "event"),
      item(4, "2026-10-14", 540),
      item(5, "2026-10-14", 1020),
    ];
    const onOpen = vi.fn();
    const r = await render(<MonthGrid monthOf="2026-10-01" from="2026-09-28" items={items} onOpen={onOpen} onMove={() => {}} />);
    const cell = r.container.querySelectorAll(".month-cell")[16]!;
    expect([...cell.querySelectorAll(".cal-pill .cal-title")].map((p) => p.textContent)).toEqual(["Item 2", "Item 3", "Item 4"]);
    expect(cell.querySelector(".cal-more")!.textContent).toBe("2 more");
    expect(cell.querySelectorAll(".cal-dot")).toHaveLength(4);
    await click(cell.querySelector(".cal-pill"));
    expect(onOpen).toHaveBeenCalledWith(items[1]);
  });

  it("selects a day by click or Enter when asked to", async () => {
    const onSelect = vi.fn();
    const r = await render(
      <MonthGrid monthOf="2026-10-01" from="2026-09-28" items={[]} selected="2026-10-02" onSelect={onSelect} onOpen={() => {}} onMove={() => {}} />,
    );
    const cells = r.container.querySelectorAll<HTMLElement>(".month-cell");
    expect(cells[4]!.classList.contains("selected")).toBe(true);
    await click(cells[10]!);
    await key(cells[11]!, { key: "Enter" });
    expect(onSelect.mock.calls).toEqual([["2026-10-08"], ["2026-10-09"]]);
  });

  it("ignores a drop on the item's own day", async () => {
    const onMove = vi.fn();
    const r = await render(<MonthGrid monthOf="2026-10-01" from="2026-09-28" items={[item(1, "2026-10-14", null)]} onOpen={() => {}} onMove={onMove} />);
    const data = new DataTransfer();
    const drag = (type: string) => {
      const e = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(e, "dataTransfer", { value: data });
      return e;
    };
    await act(async () => {
      r.container.querySelector(".cal-pill")!.dispatchEvent(drag("dragstart"));
      r.container.querySelectorAll(".month-cell")[16]!.dispatchEvent(drag("drop"));
    });
    expect(onMove).not.toHaveBeenCalled();
    await act(async () => {
      r.container.querySelectorAll(".month-cell")[17]!.dispatchEvent(drag("drop"));
    });
    expect(onMove.mock.calls[0]![1]).toBe("2026-10-15");
  });
});

describe("calendar items", () => {
  it("keeps events, assignments and sessions in that order at equal starts", () => {
    const sorted = sortItems([item(1, "d", 60, "session"), item(2, "d", 60, "assignment"), item(3, "d", 60, "event"), item(4, "d", null)]);
    expect(sorted.map((i) => i.id)).toEqual([4, 3, 2, 1]);
  });

  it.each([
    ["5:00 PM", "5 PM"],
    ["9:30 AM", "9:30 AM"],
    ["17:00", "17"],
    ["10:05", "10:05"],
  ])("compactTime(%s) = %s", (text, expected) => {
    expect(compactTime(text)).toBe(expected);
  });
});
