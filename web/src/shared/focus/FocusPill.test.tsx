import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { click } from "../../test/render";
import { advance, closeApp, openDatabase, renderApp, settle } from "../../test/testApp";
import { FocusPill, useFocus, type FocusValue } from ".";

let db: MemoryDatabase;
let focus: () => FocusValue;

function Probe() {
  const value = useFocus();
  focus = () => value;
  return null;
}

beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const pill = () => document.querySelector<HTMLElement>(".focus-pill");

describe("FocusPill", () => {
  it("keeps a started session in reach off the Focus page and pauses it in place", async () => {
    const t = await renderApp(db, (
      <>
        <Probe />
        <FocusPill />
      </>
    ));
    await act(async () => {
      await focus().setup({ title: "Essay", courseId: null, mode: "pomodoro25" });
    });
    await settle();
    expect(pill()).toBeNull(); // still in setup
    await act(async () => focus().start());
    await settle();
    await advance(61_000);
    expect(pill()!.textContent).toContain("Focusing");
    expect(pill()!.textContent).toContain("23:59");
    await click(pill()!.querySelector('[aria-label="Pause"]'));
    await settle();
    expect(t.rows("SELECT status FROM focus_sessions")).toEqual([{ status: "paused" }]);
    expect(pill()!.textContent).toContain("Paused");
    await click(pill()!.querySelector('[aria-label="Open focus mode"]'));
    await settle();
    expect(t.app().route).toEqual({ name: "focus" });
    await advance(500);
    expect(pill()).toBeNull();
  });
});
