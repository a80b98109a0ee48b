import { describe, expect, it } from "vitest";
import { libraryItems, type LibraryChip, type MaterialKind } from "./library";

const m = (id: number, kind: MaterialKind, createdAt: string) => ({ id, kind, createdAt });
const n = (id: number, updatedAt: string) => ({ id, updatedAt });

const MATERIALS = [
  m(3, "pdf", "2026-10-14T08:00:00Z"),
  m(2, "link", "2026-10-12T08:00:00Z"),
  m(1, "slides", "2026-10-12T08:00:00Z"),
];
const NOTES = [n(7, "2026-10-13T08:00:00Z"), n(6, "2026-10-01T08:00:00Z")];

describe("libraryItems", () => {
  it.each<[LibraryChip, string[]]>([
    ["all", ["m3", "n7", "m2", "m1", "n6"]],
    ["note", ["n7", "n6"]],
    ["pdf", ["m3"]],
    ["slides", ["m1"]],
    ["link", ["m2"]],
    ["document", []],
  ])("%s", (chip, keys) => {
    expect(libraryItems(MATERIALS, NOTES, chip).map((i) => i.key)).toEqual(keys);
  });
});
