import { describe, expect, it } from "vitest";
import { committedVersions, staleFiles, versionOfName, type StoredFile } from "./versionList";

const file = (version: number, id: string, createdAt: string | null = `2026-01-0${Math.min(version, 9)}T00:00:00Z`): StoredFile => ({
  path: `u/db/${String(version).padStart(8, "0")}-${id}.sqlite`,
  version,
  createdAt,
});
const paths = (files: StoredFile[]) => files.map((f) => f.path.slice(5));

describe("versionOfName", () => {
  it.each<[string, number | null]>([
    ["00000003-abc.sqlite.gz", 3],
    ["12-x.sqlite", 12],
    ["notes-x.sqlite", null],
    ["-x.sqlite", null],
  ])("%s", (name, version) => expect(versionOfName(name)).toBe(version));
});

describe("committedVersions", () => {
  const two = file(2, "b");
  const lost = file(3, "lost", "2026-01-03T00:00:00Z");
  const three = file(3, "c", "2026-01-03T00:01:00Z");
  const onItsWay = file(4, "d");
  it.each<[string, StoredFile[], { version: number; objectPath: string | null } | null, string[]]>([
    ["no row: nothing is committed", [two], null, []],
    ["the current number holds only the file the row points at", [two, lost, three], { version: 3, objectPath: three.path }, ["00000003-c.sqlite", "00000002-b.sqlite"]],
    ["also when the unanswered upload came later", [two, three, file(3, "late", "2026-01-03T00:02:00Z")], { version: 3, objectPath: three.path }, ["00000003-c.sqlite", "00000002-b.sqlite"]],
    ["a file above the current number is not committed yet", [two, three, onItsWay], { version: 3, objectPath: three.path }, ["00000003-c.sqlite", "00000002-b.sqlite"]],
    ["an older number listed twice is one version, the later file", [two, lost, three, file(4, "d")], { version: 4, objectPath: file(4, "d").path }, ["00000004-d.sqlite", "00000003-c.sqlite", "00000002-b.sqlite"]],
  ])("%s", (_name, files, current, expected) => {
    expect(paths(committedVersions(files, current))).toEqual(expected);
  });
});

describe("staleFiles", () => {
  const twelve = Array.from({ length: 12 }, (_, i) => file(i + 1, "v"));
  const current = (version: number, id = "v") => ({ version, objectPath: file(version, id).path });
  it.each<[string, StoredFile[], { version: number; objectPath: string }, string[]]>([
    ["the lowest numbers past the ten kept, with every file of theirs", [...twelve, file(1, "dup"), file(3, "dup")], current(12), ["00000001-v.sqlite", "00000002-v.sqlite", "00000001-dup.sqlite"]],
    ["a second file at the current number", [file(1, "v"), file(2, "lost"), file(2, "v")], current(2), ["00000002-lost.sqlite"]],
    ["never a file above the current number: another device may be about to commit it", [file(1, "v"), file(2, "v"), file(3, "theirs")], current(2), []],
    ["a second file of an older number within the kept ones stays", [file(1, "v"), file(2, "dup"), file(2, "v"), file(3, "v")], current(3), []],
  ])("%s", (_name, files, row, expected) => {
    expect(staleFiles(files, row, 10).map((p) => p.slice(5))).toEqual(expected);
  });
});
