import { describe, expect, it } from "vitest";
import type { BackupState } from "../../platform";
import {
  cloudRowHint,
  CLOUD_UNAVAILABLE_TEXT,
  exportJsonFileName,
  failureBannerText,
  reasonLabel,
  showAllLabel,
  visibleBackups,
  webFileStamp,
  withCurrent,
} from "./backupTexts";

describe("reason labels", () => {
  it.each([
    ["launch", "On launch"],
    ["scheduled", "Scheduled"],
    ["pre-migration", "Before an update"],
    ["pre-delete", "Before deleting"],
    ["manual", "Made by you"],
    ["pre-restore", "Before a restore"],
    ["pre-sync", "Before a sync download"],
    ["constructor", "constructor"],
    ["something-new", "something-new"],
  ])("%s is %j", (reason, label) => {
    expect(reasonLabel(reason)).toBe(label);
  });
});

describe("the failure banner", () => {
  const state = (s: Partial<BackupState>): BackupState => ({ lastSuccessAt: null, lastSuccessFile: null, lastFailureAt: null, lastError: null, ...s });
  const when = (iso: string) => `<${iso}>`;
  it.each<[string, BackupState | null, string | null]>([
    ["no state", null, null],
    ["never failed", state({ lastSuccessAt: "2026-03-01T10:00:00Z" }), null],
    ["failed before the last success", state({ lastSuccessAt: "2026-03-01T10:00:00Z", lastFailureAt: "2026-03-01T09:00:00Z", lastError: "disk full" }), null],
    [
      "failed after the last success",
      state({ lastSuccessAt: "2026-03-01T10:00:00Z", lastFailureAt: "2026-03-01T11:00:00Z", lastError: "disk full" }),
      "The last backup failed (<2026-03-01T11:00:00Z>): disk full. Your data itself is unaffected.",
    ],
    [
      "failed with no success at all",
      state({ lastFailureAt: "2026-03-01T11:00:00Z", lastError: "disk full" }),
      "The last backup failed (<2026-03-01T11:00:00Z>): disk full. Your data itself is unaffected.",
    ],
  ])("%s", (_, s, text) => {
    expect(failureBannerText(s, when)).toBe(text);
  });
});

describe("the backup list", () => {
  const seven = [1, 2, 3, 4, 5, 6, 7];
  it.each<[number[], boolean, number, string | null]>([
    [seven, false, 5, "Show all 7"],
    [seven, true, 7, "Show fewer"],
    [[1, 2, 3, 4, 5], false, 5, null],
    [[], false, 0, null],
  ])("%j with all shown %s: %i rows, link %j", (list, all, rows, link) => {
    expect(visibleBackups(list, all)).toEqual(list.slice(0, rows));
    expect(showAllLabel(list.length, all)).toBe(link);
  });

  it("keeps a stored value the selector does not offer", () => {
    expect(withCurrent([10, 20, 30, 50, 100], 20)).toEqual([10, 20, 30, 50, 100]);
    expect(withCurrent([10, 20, 30, 50, 100], 3)).toEqual([3, 10, 20, 30, 50, 100]);
  });
});

describe("stamps", () => {
  it.each([
    // Late in the evening west of Greenwich the UTC date is already the next day.
    ["2026-03-14T23:30:00-05:00", "Quillbee Export 2026-03-15.json", "2026-03-15-04-30"],
    ["2026-01-02T03:04:59Z", "Quillbee Export 2026-01-02.json", "2026-01-02-03-04"],
  ])("at %s", (iso, jsonName, webStamp) => {
    const now = new Date(iso);
    expect(exportJsonFileName(now)).toBe(jsonName);
    expect(webFileStamp(now)).toBe(webStamp);
  });
});

describe("the cloud row", () => {
  it.each([
    [{ backend: false, signedIn: false }, CLOUD_UNAVAILABLE_TEXT],
    [{ backend: true, signedIn: false }, CLOUD_UNAVAILABLE_TEXT],
    [{ backend: true, signedIn: true }, null],
  ])("%j", (account, hint) => {
    expect(cloudRowHint(account)).toBe(hint);
  });
});
