import { describe, expect, it } from "vitest";
import { macWordsIn } from "../../test/macWords";
import { DATA_TEXTS, readyHeading, welcomeLine } from "./onboardingTexts";

describe("onboarding texts", () => {
  it("promises nothing false about the account or the AI tools", () => {
    const all = JSON.stringify(DATA_TEXTS.desktop);
    expect(all).not.toContain("no account");
    expect(all).not.toContain("no cloud sync");
    expect(all).not.toContain("API key");
    expect(DATA_TEXTS.desktop.rows.at(-1)).toEqual({
      title: "Nothing leaves this computer",
      text: "Nothing leaves this computer unless you sign in to sync. Optional AI study tools only send the material you choose.",
    });
  });

  it("speaks of this computer, never of a Mac, on the desktop", () => {
    expect(JSON.stringify(DATA_TEXTS.desktop)).not.toMatch(/Mac\b/);
    expect(welcomeLine(true)).toBe("One calm place for your courses, deadlines, grades and study time — kept privately on this computer.");
    expect(welcomeLine(false)).toBe("One calm place for your courses, deadlines, grades and study time — private to your account, on all your devices.");
  });

  it("names the platforms the web edition is on, and the desktop app it brings data in from", () => {
    expect(macWordsIn(JSON.stringify(DATA_TEXTS.web))).toEqual([]);
    expect(DATA_TEXTS.web.intro).toBe("Everything is saved on this device as you go, works offline, and syncs privately to your account so it’s on your iPhone, iPad and computer.");
    expect(DATA_TEXTS.web.rows.at(-1)?.text).toBe("Download a full backup or export to JSON any time, or bring in data from the desktop app.");
  });

  it.each([
    ["  Ada  ", "Ready when you are, Ada"],
    ["", "Ready when you are"],
    ["   ", "Ready when you are"],
  ])("the last heading for %j", (name, heading) => {
    expect(readyHeading(name)).toBe(heading);
  });
});
