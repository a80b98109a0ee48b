import { describe, expect, it } from "vitest";
import { timelineItems, timelineLayout, type TimelineBar } from "./timelineLayout";

const TODAY = "2026-10-14";
const bar = (key: string, start: string, end: string): TimelineBar => {
  const m = (t: string) => Number(t.slice(0, 2)) * 60 + Number(t.slice(3));
  return { key, kind: "event", label: key, start: m(start), end: m(end), color: null, done: false };
};

describe("timelineLayout", () => {
  it.each<[string, TimelineBar[], number, number]>([
    ["nothing: 08:00–22:00", [], 480, 1320],
    ["inside the default range", [bar("a", "09:00", "10:00")], 480, 1320],
    ["an early start rounds down", [bar("a", "06:40", "07:10")], 360, 1320],
    ["a late end rounds up", [bar("a", "21:00", "22:10")], 480, 1380],
    ["never past midnight", [bar("a", "23:00", "24:00")], 480, 1440],
  ])("range: %s", (_name, bars, start, end) => {
    const l = timelineLayout(bars, [], 600);
    expect([l.start, l.end]).toEqual([start, end]);
  });

  it("puts an item in the first lane whose last item has ended by its start", () => {
    const l = timelineLayout([bar("c", "10:00", "11:00"), bar("a", "09:00", "10:00"), bar("b", "09:30", "10:30"), bar("d", "10:30", "11:30")], [], 600);
    const lanes = Object.fromEntries(l.bars.map((b) => [b.key, b.lane]));
    expect(lanes).toEqual({ a: 0, b: 1, c: 0, d: 1 });
    expect(l.lanes).toBe(2);
    expect(l.height).toBe(22 + 60);
    expect(timelineLayout([bar("a", "09:00", "10:00")], [{ key: "p", label: "Essay", at: 600, color: null }], 600).height).toBe(22 + 30 + 26);
  });

  it("places bars, hour lines, pins and now as fractions of the range", () => {
    const l = timelineLayout([bar("a", "15:00", "18:30")], [{ key: "p", label: "Late", at: 21 * 60, color: null }, { key: "q", label: "Early", at: 9 * 60, color: null }], 8 * 60 + 42);
    expect(l.bars[0]!.left).toBeCloseTo(0.5);
    expect(l.bars[0]!.width).toBeCloseTo(0.25);
    expect(l.hours.map((h) => [h.minutes / 60, h.labelled])).toEqual([
      [8, true], [10, true], [12, true], [14, true], [16, true], [18, true], [20, true], [22, false],
    ]);
    expect(l.pins.map((p) => [p.key, p.leftward])).toEqual([["q", false], ["p", true]]);
    expect(l.now).toBeCloseTo(42 / 840);
    expect(timelineLayout([], [], 23 * 60).now).toBeNull();
  });
});

describe("timelineItems", () => {
  const colour = (id: number | null) => (id === 1 ? "#123456" : null);
  it("keeps today's timed events, at least 20 minutes and an hour when ending another day", () => {
    const { bars } = timelineItems(
      [
        { id: 1, title: "Lecture", courseId: 1, startAt: `${TODAY}T09:00`, endAt: `${TODAY}T10:15`, allDay: 0 },
        { id: 2, title: "Quick", courseId: null, startAt: `${TODAY}T11:00`, endAt: `${TODAY}T11:05`, allDay: 0 },
        { id: 3, title: "Overnight", courseId: null, startAt: `${TODAY}T20:00`, endAt: "2026-10-15T02:00", allDay: 0 },
        { id: 4, title: "Holiday", courseId: null, startAt: TODAY, endAt: null, allDay: 1 },
        { id: 5, title: "Bare date", courseId: null, startAt: TODAY, endAt: null, allDay: 0 },
      ],
      [],
      [],
      TODAY,
      colour,
    );
    expect(bars.map((b) => [b.label, b.start, b.end, b.color])).toEqual([
      ["Lecture", 540, 615, "#123456"],
      ["Quick", 660, 680, null],
      ["Overnight", 1200, 1260, null],
    ]);
  });

  it("gives a session 30 minutes when unset and a due pin 23:59 without a time", () => {
    const { bars, pins } = timelineItems(
      [],
      [
        { id: 7, title: "Review", courseId: null, plannedStart: "14:00", plannedMinutes: null, status: "done" },
        { id: 8, title: "Untimed", courseId: null, plannedStart: null, plannedMinutes: 30, status: "planned" },
      ],
      [{ id: 9, title: "Essay", courseId: 1, dueTime: null }],
      TODAY,
      colour,
    );
    expect(bars.map((b) => [b.kind, b.start, b.end, b.done])).toEqual([["session", 840, 870, true]]);
    expect(pins).toEqual([{ key: "a9", label: "Essay", at: 1439, color: "#123456" }]);
  });
});
