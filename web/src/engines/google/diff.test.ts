import { describe, expect, it } from "vitest";
import { diffEvents } from "./diff";
import { stableHash } from "./hash";
import { assignment, model, TODAY } from "./modelFixture";
import type { SyncedRow, WantedEvent } from "./types";
import { wantedEvents } from "./wantedEvents";

function row(w: WantedEvent, over: Partial<SyncedRow> = {}): SyncedRow {
  return { key: w.key, eventId: `ev-${w.key}`, hash: stableHash(w.body), day: w.day, calendar: w.calendar, ...over };
}

describe("diffEvents", () => {
  const [w] = wantedEvents(model({ assignments: [assignment()] }));
  const wanted = w!;

  it("creates what was never sent, updates what changed and leaves the rest alone", () => {
    expect(diffEvents([wanted], [], TODAY)).toEqual([
      { kind: "create", key: "a:1", day: TODAY, calendar: "course:1", hash: stableHash(wanted.body), body: wanted.body },
    ]);
    expect(diffEvents([wanted], [row(wanted)], TODAY)).toEqual([]);
    expect(diffEvents([wanted], [row(wanted, { hash: "00000000" })], TODAY)).toEqual([
      { kind: "update", key: "a:1", day: TODAY, calendar: "course:1", hash: stableHash(wanted.body), body: wanted.body, eventId: "ev-a:1" },
    ]);
  });

  it("moves an item to another course as a delete in the old calendar and a create in the new", () => {
    const stored = row(wanted, { calendar: "course:2", day: "2026-10-13" });
    expect(diffEvents([wanted], [stored], TODAY)).toEqual([
      { kind: "delete", key: "a:1", day: "2026-10-13", calendar: "course:2", eventId: "ev-a:1" },
      { kind: "create", key: "a:1", day: TODAY, calendar: "course:1", hash: stableHash(wanted.body), body: wanted.body },
    ]);
  });

  it.each([
    // key, day, deleted
    ["a:9", "2026-09-30", true], // the window's first day
    ["a:9", "2026-09-29", false], // older history stays in Google
    ["plan:2026-10-13", "2026-10-13", false], // yesterday's plan stays
    ["plan:2026-10-14", "2026-10-14", true],
    ["plan:2026-10-15", "2026-10-15", true], // the daily plan was switched off
  ])("a stored %s of %s that is no longer wanted: deleted %s", (key, day, deleted) => {
    const ops = diffEvents([], [{ key, eventId: "x", hash: "h", day, calendar: "main" }], TODAY);
    expect(ops).toEqual(deleted ? [{ kind: "delete", key, day, calendar: "main", eventId: "x" }] : []);
  });
});
