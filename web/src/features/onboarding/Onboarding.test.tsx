import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { EditionContext } from "../../context/edition";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { byText, cleanup, click } from "../../test/render";
import { closeApp, openDatabase, renderApp, settle, typeInto } from "../../test/testApp";
import { Onboarding } from "./Onboarding";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const button = (label: string | RegExp) => byText(document.body, label, "button") as HTMLButtonElement | null;
const heading = () => document.querySelector(".onboarding-content h1")?.textContent;
const stepLabel = () => document.querySelector(".step-dots")?.getAttribute("aria-label");
const section = (t: { rows: (sql: string) => Record<string, unknown>[] }, key: string) => {
  const [row] = t.rows(`SELECT value FROM settings WHERE key = '${key}'`);
  return row ? JSON.parse(String(row.value)) : null;
};

async function open(isDesktop = true) {
  const t = await renderApp(
    db,
    <EditionContext.Provider value={{ isDesktop }}>
      <Onboarding />
    </EditionContext.Provider>,
  );
  return t;
}

describe("onboarding", () => {
  it("writes each step's choices when moving on, and reopens at step 1 with them", async () => {
    const t = await open();
    expect(heading()).toBe("Welcome to Quillbee");
    expect(stepLabel()).toBe("Step 1 of 4");
    expect(button("Back")).toBeNull();
    await typeInto(document.querySelector('input[placeholder="Your first name (optional)"]'), "Ada");
    await typeInto(document.querySelector('input[placeholder="e.g. Biology & Psychology"]'), "Biology");
    await click(button("Continue"));
    await settle();
    expect(heading()).toBe("Your work is safe here");
    expect(document.body.textContent).toContain("Nothing leaves this computer unless you sign in to sync. Optional AI study tools only send the material you choose.");
    expect(document.body.textContent).toContain("keeping the newest 20");
    await click(button("Once a day"));
    await click(button("Continue"));
    await settle();
    expect(heading()).toBe("Make it yours");
    expect(section(t, "backup")).toEqual({ intervalHours: 24, keep: 20 });
    expect(section(t, "profile")).toMatchObject({ name: "Ada", program: "Biology" });
    await click(document.querySelector('[role="radio"][aria-label="Chocolate"]'));
    await click(byText(document.body, "Plum", "button"));
    expect(document.documentElement.style.getPropertyValue("--accent")).toBe("#8E4F86");
    await click(button("Dark"));
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    await click(button("Automatic"));
    expect(document.documentElement.hasAttribute("data-theme")).toBe(false);
    await click(button("Dark"));
    await click(button("Continue"));
    await settle();
    expect(heading()).toBe("Ready when you are, Ada");
    expect(section(t, "companion")).toMatchObject({ coat: "chocolate" });
    expect(section(t, "appearance")).toMatchObject({ accent: "#8E4F86", theme: "dark" });
    expect(section(t, "onboarding")).toEqual({ completedAt: "2026-01-01T00:00:00Z" });

    // The window closes on the last step; the next start begins again at the first.
    await cleanup();
    await open();
    expect(stepLabel()).toBe("Step 1 of 4");
    expect((document.querySelector('input[placeholder="Your first name (optional)"]') as HTMLInputElement).value).toBe("Ada");
    await click(button("Continue"));
    await click(button("Continue"));
    await settle();
    expect(document.querySelector('[role="radio"][aria-label="Chocolate"]')?.getAttribute("aria-checked")).toBe("true");
    expect(byText(document.body, "Plum", "button")?.getAttribute("aria-checked")).toBe("true");
  });

  it("finishes into the empty app with the sections written", async () => {
    await db.execute("DELETE FROM settings WHERE key = 'onboarding'");
    const t = await open();
    for (let i = 0; i < 3; i++) await click(button("Continue"));
    await settle();
    expect(heading()).toBe("Ready when you are");
    await click(button("Start with an empty app"));
    await settle();
    expect(section(t, "onboarding").completedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    expect(t.app().settings.onboarding.completedAt).not.toBeNull();
  });

  it("completes even when the first course's editor is cancelled", async () => {
    await db.execute("DELETE FROM settings WHERE key = 'onboarding'");
    const t = await open();
    for (let i = 0; i < 3; i++) await click(button("Continue"));
    await click(button("Add my first course"));
    await settle();
    const dialog = document.querySelector<HTMLElement>('[role="dialog"]')!;
    expect(dialog).not.toBeNull();
    expect(section(t, "onboarding")).toBeNull();
    await click(byText(dialog, "Discard", "button"));
    await settle();
    expect(section(t, "onboarding").completedAt).toMatch(/Z$/);
  });

  it("goes to the first course's page once the editor creates it", async () => {
    await db.execute("DELETE FROM settings WHERE key = 'onboarding'");
    const t = await open();
    for (let i = 0; i < 3; i++) await click(button("Continue"));
    await click(button("Add my first course"));
    await settle();
    const dialog = document.querySelector<HTMLElement>('[role="dialog"]')!;
    await typeInto(dialog.querySelector('input[id$="-name"]'), "Biology");
    await click(byText(dialog, "Create course", "button"));
    await settle();
    const [course] = t.rows("SELECT id FROM courses");
    expect(section(t, "onboarding").completedAt).toMatch(/Z$/);
    expect(t.app().route).toEqual({ name: "course", id: course!.id });
  });

  it.each([
    { edition: "the desktop window", isDesktop: true, line: "Start by adding a course from your timetable. Press Ctrl N anywhere to add an assignment in one line." },
    // a browser keeps Ctrl+N for a new window
    { edition: "a browser tab", isDesktop: false, line: "Start by adding a course from your timetable. Then use New on Home to add an assignment in one line." },
  ])("names quick add's key on the last step only where it reaches the page: $edition", async ({ isDesktop, line }) => {
    await open(isDesktop);
    for (let i = 0; i < 3; i++) await click(button("Continue"));
    await settle();
    expect(document.querySelector(".onboarding-line")?.textContent).toBe(line);
  });

  it("shows the web texts and no backup choice in the web edition", async () => {
    await open(false);
    expect(document.body.textContent).toContain("private to your account, on all your devices.");
    await click(button("Continue"));
    await settle();
    expect(document.body.textContent).toContain("Private to you");
    expect(document.body.textContent).not.toContain("Back up automatically");
    expect(button("Every hour")).toBeNull();
  });
});
