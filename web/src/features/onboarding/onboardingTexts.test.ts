import { describe, expect, it } from "vitest";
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

  it.each([
    ["  Ada  ", "Ready when you are, Ada"],
    ["", "Ready when you are"],
    ["   ", "Ready when you are"],
  ])("the last heading for %j", (name, heading) => {
    expect(readyHeading(name)).toBe(heading);
  });
});
