import { describe, expect, it } from "vitest";
import { BEFORE_CLOSE, installCloseHook, settleSaves, type SaveActivity } from "./closeHook";

/** Saves whose writes the test finishes by hand. */
function fakeSaves(flush: SaveActivity["flush"] = () => {}) {
  let pending = 0;
  const listeners = new Set<() => void>();
  const tell = () => [...listeners].forEach((l) => l());
  const saves: SaveActivity = {
    flush,
    pending: () => pending,
    subscribe: (l) => {
      listeners.add(l);
      return () => void listeners.delete(l);
    },
  };
  return {
    saves,
    listeners,
    start: () => {
      pending += 1;
      tell();
    },
    finish: () => {
      pending -= 1;
      tell();
    },
  };
}

const settledYet = async (promise: Promise<void>) => {
  let settled = false;
  void promise.then(() => (settled = true));
  for (let i = 0; i < 5; i++) await Promise.resolve();
  return settled;
};

describe("settleSaves", () => {
  it("answers at once when nothing is being saved", async () => {
    const { saves, listeners } = fakeSaves();
    await settleSaves(saves);
    expect(listeners.size).toBe(0);
  });

  it("waits for every write under way, the ones the flush started included", async () => {
    const fake = fakeSaves(() => {
      fake.start();
      fake.start();
    });
    fake.start();
    const closing = settleSaves(fake.saves);
    expect(await settledYet(closing)).toBe(false);
    fake.finish();
    fake.finish();
    expect(await settledYet(closing)).toBe(false);
    fake.finish();
    expect(await settledYet(closing)).toBe(true);
    expect(fake.listeners.size).toBe(0);
  });

  it("waits for a flush that settles later, even while no write is counted yet", async () => {
    let release = () => {};
    const fake = fakeSaves(() => new Promise<void>((done) => (release = done)));
    const closing = settleSaves(fake.saves);
    expect(await settledYet(closing)).toBe(false);
    release();
    expect(await settledYet(closing)).toBe(true);
  });

  it("still answers when the flush fails", async () => {
    const fake = fakeSaves(() => Promise.reject(new Error("disk full")));
    await expect(settleSaves(fake.saves)).resolves.toBeUndefined();
  });
});

describe("installCloseHook", () => {
  it("puts the function where the window looks for it", async () => {
    const target: Record<string, unknown> = {};
    const fake = fakeSaves();
    installCloseHook(target, fake.saves);
    fake.start();
    const closing = (target[BEFORE_CLOSE] as () => Promise<void>)();
    expect(await settledYet(closing)).toBe(false);
    fake.finish();
    expect(await settledYet(closing)).toBe(true);
  });
});
