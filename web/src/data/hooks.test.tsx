import { act, useState as useStateish } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, flushAsync, renderHook, waitFor } from "../test/render";
import { autosaveLabel, flushAllAutosaves, useAutosave } from "./autosave";
import { useAutosavedFields } from "./autosavedFields";
import { getSaveState, resetSaveStateForTests, trackSaves } from "./saves";
import { fakeAdapter } from "../test/fakeAdapter";
import { preread, startReadAhead, takeReadAhead, useQuery } from "./useQuery";
import { invalidate } from "./versions";

afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

describe("useQuery", () => {
  it("re-reads when a named table is invalidated and only then", async () => {
    const courses = vi.fn(async () => "courses");
    const notes = vi.fn(async () => "notes");
    const a = await renderHook(() => useQuery(["courses", "assignments"], courses));
    const b = await renderHook(() => useQuery(["notes"], notes));
    await waitFor(() => !a.result.current.loading && !b.result.current.loading);
    expect(a.result.current).toMatchObject({ data: "courses", loading: false, error: null });
    expect(courses).toHaveBeenCalledTimes(1);
    expect(notes).toHaveBeenCalledTimes(1);

    await act(async () => invalidate("assignments"));
    await waitFor(() => courses.mock.calls.length === 2 && !a.result.current.loading);
    expect(courses).toHaveBeenCalledTimes(2);
    expect(notes).toHaveBeenCalledTimes(1);
    expect(b.result.current.data).toBe("notes");
  });

  it("keeps the old data after a failed re-read and tries again on reload", async () => {
    let fail = false;
    let n = 0;
    const { result } = await renderHook(() =>
      useQuery(["settings"], async () => {
        n += 1;
        if (fail) throw new Error("disk I/O error");
        return n;
      }),
    );
    await waitFor(() => result.current.data === 1);
    expect(result.current.data).toBe(1);
    fail = true;
    await act(async () => invalidate("settings"));
    await waitFor(() => result.current.error !== null);
    expect(result.current).toMatchObject({ data: 1, error: "disk I/O error", loading: false });
    fail = false;
    await act(async () => result.current.reload());
    await waitFor(() => result.current.error === null && !result.current.loading);
    expect(result.current).toMatchObject({ data: 3, error: null, loading: false });
  });

  it("starts from a preread's data and reads on mount only when a table moved on since the preread", async () => {
    const settings = vi.fn(async () => `read ${settings.mock.calls.length}`);
    const fresh = await preread(["settings"], settings);
    const firstData: unknown[] = [];
    const a = await renderHook(() => {
      const query = useQuery(["settings"], settings, [], fresh);
      if (firstData.length === 0) firstData.push(query.data);
      return query;
    });
    await flushAsync();
    expect(firstData).toEqual(["read 1"]);
    expect(a.result.current).toMatchObject({ data: "read 1", loading: false, error: null });
    expect(settings).toHaveBeenCalledTimes(1);

    const stale = await preread(["settings"], settings);
    await act(async () => invalidate("settings"));
    const b = await renderHook(() => useQuery(["settings"], settings, [], stale));
    // The mounted query reads again for the change (read 3), and the new one on mount (read 4).
    await waitFor(() => b.result.current.data === "read 4");
    expect(settings).toHaveBeenCalledTimes(4);
  });

  it.each([
    { case: "answered unchanged: the mount's read is that one", moves: false, fails: false, reads: 1, data: "ahead" },
    { case: "a table moved on while it was on its way: the mount reads again", moves: true, fails: false, reads: 2, data: "own" },
    { case: "it failed: the mount reads itself", moves: false, fails: true, reads: 2, data: "own" },
  ])("takes a read started ahead of its mount ($case)", async ({ moves, fails, reads, data }) => {
    let answer: (value: string) => void = () => {};
    let refuse: (e: Error) => void = () => {};
    const fetcher = vi.fn(() =>
      fetcher.mock.calls.length === 1
        ? new Promise<string>((done, failed) => {
            answer = done;
            refuse = failed;
          })
        : Promise.resolve("own"),
    );
    startReadAhead("page", "2026-12-17", ["events"], fetcher);
    const ahead = takeReadAhead<string>("page", "2026-12-17");
    expect(takeReadAhead("page", "2026-12-17")).toBeUndefined();
    const { result } = await renderHook(() => useQuery(["events"], fetcher, [], ahead));
    expect(result.current).toMatchObject({ data: undefined, loading: true });
    if (moves) await act(async () => invalidate("events"));
    await act(async () => (fails ? refuse(new Error("disk I/O error")) : answer("ahead")));
    await waitFor(() => !result.current.loading);
    expect(result.current).toMatchObject({ data, error: null, loading: false });
    expect(fetcher).toHaveBeenCalledTimes(reads);
  });

  it.each([
    { case: "nothing moved on: the first render shows it, and the mount reads nothing", moves: false, first: "ahead", reads: 1 },
    { case: "a table moved on since it began: the mount reads again, as for one on its way", moves: true, first: undefined, reads: 2 },
  ])("takes a read started ahead that answered before its mount ($case)", async ({ moves, first, reads }) => {
    const fetcher = vi.fn(async () => (fetcher.mock.calls.length === 1 ? "ahead" : "own"));
    startReadAhead("page", "2026-12-17", ["events"], fetcher);
    await act(async () => {});
    if (moves) await act(async () => invalidate("events"));
    const ahead = takeReadAhead<string>("page", "2026-12-17");
    const renders: (string | undefined)[] = [];
    const { result } = await renderHook(() => {
      const query = useQuery(["events"], fetcher, [], ahead);
      renders.push(query.data);
      return query;
    });
    expect(renders[0]).toBe(first);
    await waitFor(() => !result.current.loading);
    expect(result.current.data).toBe(moves ? "own" : "ahead");
    expect(fetcher).toHaveBeenCalledTimes(reads);
  });

  it.each([
    { case: "answered: its answer is held for the mount", fails: false, taken: { data: "ahead", version: expect.any(Number) } },
    { case: "failed: it is forgotten, and the mount reads itself", fails: true, taken: undefined },
  ])("settles a read started ahead only once it is done ($case)", async ({ fails, taken }) => {
    const fetcher = vi.fn(async () => {
      if (fails) throw new Error("disk I/O error");
      return "ahead";
    });
    await expect(startReadAhead("page", "2026-12-17", ["events"], fetcher)).resolves.toBeUndefined();
    expect(takeReadAhead("page", "2026-12-17")).toEqual(taken);
  });

  it("hands a read started ahead only to a mount for the same day", async () => {
    startReadAhead("page", "2026-12-17", ["events"], async () => "today");
    expect(takeReadAhead("page", "2026-12-18")).toBeUndefined();
    // Taken once, whether or not it fitted.
    expect(takeReadAhead("page", "2026-12-17")).toBeUndefined();
  });

  it("drops a result that arrives after a newer fetch started", async () => {
    const resolvers: ((v: string) => void)[] = [];
    const { result } = await renderHook(() =>
      useQuery(["events"], () => new Promise<string>((resolve) => resolvers.push(resolve))),
    );
    await act(async () => invalidate("events"));
    expect(resolvers).toHaveLength(2);
    await act(async () => resolvers[1]!("new"));
    await act(async () => resolvers[0]!("old"));
    expect(result.current.data).toBe("new");
  });
});

describe("trackSaves", () => {
  beforeEach(() => resetSaveStateForTests());

  it("counts writes, records success and failure, and leaves reads alone", async () => {
    let fail = false;
    const db = trackSaves(
      fakeAdapter((call) => (fail ? "constraint failed" : call.op === "select" ? [] : { changes: 1, lastInsertId: 1 })),
      () => 1234,
    );
    const write = db.execute("UPDATE x SET y = 1");
    expect(getSaveState().pending).toBe(1);
    await write;
    expect(getSaveState()).toEqual({ pending: 0, lastSavedAt: 1234, lastError: null });
    fail = true;
    await expect(db.transaction([{ sql: "X" }])).rejects.toBe("constraint failed");
    expect(getSaveState()).toEqual({ pending: 0, lastSavedAt: 1234, lastError: "constraint failed" });
    await expect(db.select("SELECT 1")).rejects.toBe("constraint failed");
    expect(getSaveState().lastError).toBe("constraint failed");
    fail = false;
    await db.execute("UPDATE x SET y = 2");
    expect(getSaveState().lastError).toBeNull();
  });

  // The web edition's database answers a write before its file is in the browser store: closing
  // the browser then would lose it, so the status line may not say it is saved yet.
  it("counts an answered write as saved only once the database has stored it", async () => {
    let store = () => {};
    let refuse = (_e: unknown) => {};
    const db = trackSaves(
      { ...fakeAdapter(), whenStored: () => new Promise<void>((done, failed) => ((store = done), (refuse = failed))) },
      () => 1234,
    );
    await db.execute("UPDATE notes SET title = 'After'");
    expect(getSaveState()).toEqual({ pending: 1, lastSavedAt: null, lastError: null });
    store();
    await flushAsync();
    expect(getSaveState()).toEqual({ pending: 0, lastSavedAt: 1234, lastError: null });
    await db.transaction([{ sql: "UPDATE notes SET title = 'Later'" }]);
    refuse(new Error("The browser’s storage is full."));
    await flushAsync();
    expect(getSaveState()).toEqual({ pending: 0, lastSavedAt: 1234, lastError: "The browser’s storage is full." });
  });
});

describe("autosaveLabel", () => {
  it.each([
    ["idle", null, "Changes save automatically"],
    ["pending", null, "Saving…"],
    ["saving", null, "Saving…"],
    ["saved", null, "Saved"],
    ["error", "disk full", "Not saved: disk full"],
    ["error", null, "Not saved: unknown error"],
  ] as const)("%s reads %s", (state, error, label) => {
    expect(autosaveLabel(state, error)).toBe(label);
  });
});

describe("useAutosave", () => {
  function editor(initial: string, save: (v: string) => Promise<unknown>, key: unknown = 1) {
    let setValue: (v: string) => void = () => {};
    let setKey: (k: unknown) => void = () => {};
    return {
      useEditor: () => {
        const [value, set] = useStateish(initial);
        const [baselineKey, setK] = useStateish(key);
        setValue = set;
        setKey = setK;
        return useAutosave(value, save, { baselineKey });
      },
      change: (v: string) => act(async () => setValue(v)),
      switchTo: (k: unknown, v: string) =>
        act(async () => {
          setKey(k);
          setValue(v);
        }),
    };
  }

  it("saves 800 ms after the last change, not on load", async () => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const e = editor("a", save);
    const { result } = await renderHook(e.useEditor);
    expect(result.current.state).toBe("idle");
    await e.change("ab");
    expect(result.current.state).toBe("pending");
    await act(async () => vi.advanceTimersByTime(500));
    await e.change("abc");
    await act(async () => vi.advanceTimersByTime(799));
    expect(save).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    await waitFor(() => result.current.state === "saved");
    expect(save.mock.calls).toEqual([["abc"]]);
    expect(result.current.state).toBe("saved");
  });

  it("saves at once when the editor closes within the delay", async () => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const e = editor("a", save);
    const { view } = await renderHook(e.useEditor);
    await e.change("changed");
    await view.unmount();
    await waitFor(() => save.mock.calls.length === 1);
    expect(save.mock.calls).toEqual([["changed"]]);
  });

  it("shows the failure and saves again when the window loses focus", async () => {
    vi.useFakeTimers();
    const save = vi.fn().mockRejectedValueOnce("disk full").mockResolvedValue(undefined);
    const e = editor("a", save);
    const { result } = await renderHook(e.useEditor);
    await e.change("b");
    await act(async () => vi.advanceTimersByTime(800));
    await waitFor(() => result.current.state === "error");
    expect(result.current).toMatchObject({ state: "error", error: "disk full" });
    expect(autosaveLabel(result.current.state, result.current.error)).toBe("Not saved: disk full");
    await act(async () => window.dispatchEvent(new Event("blur")));
    await waitFor(() => result.current.state === "saved");
    expect(save.mock.calls).toEqual([["b"], ["b"]]);
    expect(result.current.state).toBe("saved");
  });

  it("ends a save in pending when a newer change came meanwhile, and saves that one by its timer", async () => {
    vi.useFakeTimers();
    let finish: () => void = () => {};
    const save = vi.fn((v: string) => (v === "b" ? new Promise<void>((r) => (finish = r)) : Promise.resolve()));
    const e = editor("a", save);
    const { result } = await renderHook(e.useEditor);
    await e.change("b");
    await act(async () => vi.advanceTimersByTime(800));
    expect(result.current.state).toBe("saving");
    await e.change("c");
    await act(async () => finish());
    await waitFor(() => result.current.state === "pending");
    expect(result.current.state).toBe("pending");
    await act(async () => vi.advanceTimersByTime(800));
    await waitFor(() => result.current.state === "saved");
    expect(save.mock.calls).toEqual([["b"], ["c"]]);
    expect(result.current.state).toBe("saved");
  });

  it.each([
    ["before any save", [], "idle"],
    ["after a save", ["b"], "saved"],
  ] as const)("rests when an edit is changed back to the stored value %s", async (_when, saved, rest) => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const e = editor("a", save);
    const { result } = await renderHook(e.useEditor);
    for (const v of saved) {
      await e.change(v);
      await act(async () => vi.advanceTimersByTime(800));
      await waitFor(() => result.current.state === "saved");
    }
    const stored = saved.at(-1) ?? "a";
    await e.change(`${stored}x`);
    expect(result.current.state).toBe("pending");
    await e.change(stored);
    expect(result.current.state).toBe(rest);
    await act(async () => vi.advanceTimersByTime(2000));
    expect(result.current.state).toBe(rest);
    expect(save).toHaveBeenCalledTimes(saved.length);
  });

  it("saves the old value again when it was typed back while a save of another ran", async () => {
    vi.useFakeTimers();
    let finish: () => void = () => {};
    const save = vi.fn((v: string) => (v === "b" ? new Promise<void>((r) => (finish = r)) : Promise.resolve()));
    const e = editor("a", save);
    const { result } = await renderHook(e.useEditor);
    await e.change("b");
    await act(async () => vi.advanceTimersByTime(800));
    expect(result.current.state).toBe("saving");
    await e.change("a");
    await act(async () => finish());
    await waitFor(() => result.current.state === "pending");
    await act(async () => vi.advanceTimersByTime(800));
    await waitFor(() => result.current.state === "saved");
    expect(save.mock.calls).toEqual([["b"], ["a"]]);
  });

  it("hands the write over before a flush returns, so a page that goes at once still sends it", async () => {
    vi.useFakeTimers();
    resetSaveStateForTests();
    const db = trackSaves(fakeAdapter());
    const save = vi.fn((v: string) => db.execute("UPDATE t SET v = ?1", [v]));
    const e = editor("a", save);
    await renderHook(e.useEditor);
    await e.change("typed just before leaving");
    // Dispatched outside act(): nothing of React's and no promise callback runs before the checks.
    window.dispatchEvent(new Event("pagehide"));
    expect(save.mock.calls).toEqual([["typed just before leaving"]]);
    expect(getSaveState().pending).toBe(1);
    await waitFor(() => getSaveState().pending === 0);
    expect(getSaveState().pending).toBe(0);
  });

  it("writes once when leaving the page fires blur, hidden and pagehide in a row", async () => {
    vi.useFakeTimers();
    let finish: () => void = () => {};
    const save = vi.fn(() => new Promise<void>((r) => (finish = r)));
    const e = editor("a", save);
    const { result } = await renderHook(e.useEditor);
    await e.change("b");
    window.dispatchEvent(new Event("blur"));
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
    delete (document as { visibilityState?: string }).visibilityState;
    window.dispatchEvent(new Event("pagehide"));
    expect(save).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    await waitFor(() => result.current.state === "saved");
    expect(result.current.state).toBe("saved");
  });

  it("flushAllAutosaves settles once every flushed save has settled, failed ones included", async () => {
    vi.useFakeTimers();
    const finishers: ((ok: boolean) => void)[] = [];
    const save = () => new Promise<void>((resolve, reject) => finishers.push((ok) => (ok ? resolve() : reject("disk full"))));
    const one = editor("a", save);
    const two = editor("x", save);
    const first = await renderHook(one.useEditor);
    await renderHook(two.useEditor);
    await one.change("b");
    await two.change("y");
    let settled = false;
    const all = flushAllAutosaves().then(() => (settled = true));
    expect(finishers).toHaveLength(2);
    await act(async () => finishers[0]!(false));
    // nothing can be awaited for what must not happen: a few turns for it to show if it would
    await flushAsync();
    expect(settled).toBe(false);
    await act(async () => finishers[1]!(true));
    await act(async () => all);
    expect(settled).toBe(true);
    expect(first.result.current).toMatchObject({ state: "error", error: "disk full" });
  });

  it("takes a newly loaded item as saved", async () => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const e = editor("first", save);
    const { result } = await renderHook(e.useEditor);
    await e.switchTo(2, "second item");
    await act(async () => vi.advanceTimersByTime(2000));
    await act(async () => flushAllAutosaves());
    expect(save).not.toHaveBeenCalled();
    expect(result.current.state).toBe("idle");
  });

  it("keeps a newly loaded item's baseline when a save of the item before ends later", async () => {
    vi.useFakeTimers();
    let finish: () => void = () => {};
    const save = vi.fn((v: string) => (v === "first, edited" ? new Promise<void>((r) => (finish = r)) : Promise.resolve()));
    const e = editor("first", save);
    const { result } = await renderHook(e.useEditor);
    await e.change("first, edited");
    await act(async () => window.dispatchEvent(new Event("blur")));
    await e.switchTo(2, "second item");
    await act(async () => finish());
    await act(async () => vi.advanceTimersByTime(2000));
    expect(save.mock.calls).toEqual([["first, edited"]]);
    expect(result.current.state).toBe("idle");
  });
});

describe("useAutosavedFields", () => {
  interface Mark {
    earned: number | null;
    possible: number | null;
  }
  function fields(initial: Mark, save: (v: Mark) => Promise<unknown>) {
    let setStored: (v: Mark) => void = () => {};
    return {
      useFields: () => {
        const [stored, set] = useStateish(initial);
        setStored = set;
        return useAutosavedFields(stored, save, { valid: (v) => (v.earned ?? 0) >= 0, recordKey: 1 });
      },
      /** The record as a re-read hands it over after a change elsewhere. */
      store: (v: Mark) => act(async () => setStored({ ...v })),
    };
  }

  it("saves what is typed after the delay, once, and follows the record while nothing is typed", async () => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const f = fields({ earned: null, possible: 10 }, save);
    const { result } = await renderHook(f.useFields);
    await f.store({ earned: 4, possible: 10 });
    expect(result.current.value).toEqual({ earned: 4, possible: 10 });
    await act(async () => result.current.setValue((m) => ({ ...m, earned: 7 })));
    await act(async () => result.current.setValue((m) => ({ ...m, earned: 70 })));
    await act(async () => vi.advanceTimersByTime(799));
    expect(save).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(save.mock.calls).toEqual([[{ earned: 70, possible: 10 }]]);
  });

  it("keeps a field typed here when the record changes elsewhere, and takes the fields not typed in", async () => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const f = fields({ earned: null, possible: 10 }, save);
    const { result } = await renderHook(f.useFields);
    await act(async () => result.current.setValue((m) => ({ ...m, possible: 12 })));
    await f.store({ earned: 9, possible: 10 });
    expect(result.current.value).toEqual({ earned: 9, possible: 12 });
    await act(async () => vi.advanceTimersByTime(800));
    expect(save.mock.calls).toEqual([[{ earned: 9, possible: 12 }]]);
    // its own save coming back from the store changes nothing on screen and saves nothing more
    await f.store({ earned: 9, possible: 12 });
    await act(async () => vi.advanceTimersByTime(2000));
    expect(save).toHaveBeenCalledTimes(1);
    expect(result.current.autosave.state).not.toBe("pending");
  });

  it("never saves a refused value; revert goes back to the record", async () => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const f = fields({ earned: 5, possible: 10 }, save);
    const { result } = await renderHook(f.useFields);
    await act(async () => result.current.setValue((m) => ({ ...m, earned: -3 })));
    await act(async () => vi.advanceTimersByTime(2000));
    await act(async () => result.current.autosave.flush());
    expect(save).not.toHaveBeenCalled();
    await act(async () => result.current.revert());
    expect(result.current.value).toEqual({ earned: 5, possible: 10 });
    await act(async () => vi.advanceTimersByTime(2000));
    expect(save).not.toHaveBeenCalled();
  });

  it("saves what was typed when the fields unmount within the delay", async () => {
    vi.useFakeTimers();
    const save = vi.fn(async () => {});
    const f = fields({ earned: null, possible: 10 }, save);
    const { result, view } = await renderHook(f.useFields);
    await act(async () => result.current.setValue((m) => ({ ...m, earned: 8 })));
    await view.unmount();
    expect(save.mock.calls).toEqual([[{ earned: 8, possible: 10 }]]);
  });
});
