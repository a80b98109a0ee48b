import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { resetDatabaseForTests } from "../data/db";
import { createMemoryDatabase } from "../data/memoryDatabase";
import { boot } from "./boot";

// The web edition without an account, started on a database whose copy of the older file is still
// on its way: the application shows at once, and a copy that then fails is reported in the place
// and the words of a failed opening.

afterEach(() => {
  document.body.innerHTML = "";
  resetDatabaseForTests();
});

async function started(copied: Promise<void>) {
  document.body.innerHTML = '<div id="root"></div>';
  const db = await createMemoryDatabase();
  await act(() => boot({ webDatabase: async () => Object.assign(db, { copied }) }));
  return db;
}

describe("starting on a database whose copy is still being written", () => {
  it("shows the failed opening's page, with the copy's failure, when the copy fails", async () => {
    let fail: (e: unknown) => void = () => {};
    const db = await started(new Promise<void>((_done, failed) => (fail = failed)));
    expect(document.querySelector(".open-failure")).toBeNull();
    await act(async () => fail(new Error("The quota was exceeded.")));
    await expect.poll(() => document.querySelector(".open-failure")?.textContent ?? "").toContain("Couldn’t open your data");
    expect(document.querySelector(".open-failure")?.textContent).toContain("The quota was exceeded.");
    // Only the failure is left on the page.
    expect(document.querySelectorAll("#root")).toHaveLength(1);
    expect(document.querySelector("#root nav")).toBeNull();
    db.close();
  });

  it("takes the application down before it shows the failure, so no second tree shares the page", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    let fail: (e: unknown) => void = () => {};
    const db = await started(new Promise<void>((_done, failed) => (fail = failed)));
    await act(async () => fail(new Error("The quota was exceeded.")));
    await expect.poll(() => document.querySelector(".open-failure")).not.toBeNull();
    expect(errors.mock.calls.map((call) => String(call[0])).filter((text) => text.includes("createRoot"))).toEqual([]);
    errors.mockRestore();
    db.close();
  });

  it("keeps the application once the copy has landed", async () => {
    const db = await started(Promise.resolve());
    await act(async () => {});
    expect(document.querySelector(".open-failure")).toBeNull();
    expect(document.querySelector("#root")?.childElementCount).toBeGreaterThan(0);
    db.close();
  });
});
