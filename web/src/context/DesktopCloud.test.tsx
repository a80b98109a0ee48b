import { gunzipSync } from "node:zlib";
import type { SupabaseClient } from "@supabase/supabase-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  accountDataSettled,
  CLOUD_DATA_DELETED_TEXT,
  CONFLICT_EVENT,
  deleteUnfinishedText,
  resetAccountDataForTests,
  SERVER_NOT_TOLD,
  SIGNED_OUT_EVENT,
  type CloudSession,
} from "../cloud";
import { decode } from "../test/fakeCloud";
import { createMemoryStore } from "../data/web/webStore";
import { fakeAccount, fakeVault } from "../test/fakeCloud";
import { cleanup, render, waitFor } from "../test/render";
import { useCloud, useDesktopAuth, type DesktopAuth } from "./cloud";
import { DesktopCloud } from "./DesktopCloud";

const USER = { id: "u", email: "u@student.test" };

/** The desktop edition over fakes, with the session and sign-in state the screens would read. */
async function desktop(options: { signedIn?: boolean; signOutError?: Error | null } = {}) {
  const signOut = vi.fn(async () => ({ error: options.signOutError ?? null }));
  type AuthListener = (event: string, session: { user: { id: string; email: string } } | null) => void;
  const authListeners = new Set<AuthListener>();
  const client = {
    auth: {
      getSession: async () => ({ data: { session: options.signedIn === false ? null : { user: USER } } }),
      signInWithPassword: async () => ({ data: { user: USER }, error: null }),
      signOut,
      onAuthStateChange: (listener: AuthListener) => {
        authListeners.add(listener);
        return { data: { subscription: { unsubscribe: () => void authListeners.delete(listener) } } };
      },
    },
  } as unknown as SupabaseClient;
  /** The client library telling its subscribers, as it does after a refresh fails or another sign-in. */
  const emit = (event: string, user: { id: string; email: string } | null) => {
    for (const listener of [...authListeners]) listener(event, user ? { user } : null);
  };
  const vault = fakeVault("this computer's");
  const store = createMemoryStore();
  const account = fakeAccount();
  const seen: { cloud: CloudSession | null; auth: DesktopAuth | null } = { cloud: null, auth: null };
  const failures = { list: null as Error | null };
  const backend = (uid: string) => {
    const real = account.backend(uid);
    return { ...real, list: (prefix: string) => (failures.list ? Promise.reject(failures.list) : real.list(prefix)) };
  };
  function Probe() {
    seen.cloud = useCloud();
    seen.auth = useDesktopAuth();
    return null;
  }
  await render(
    <DesktopCloud client={client} vault={vault} store={store} backend={backend}>
      <Probe />
    </DesktopCloud>,
  );
  return { signOut, vault, store, account, seen, failures, emit };
}

afterEach(() => {
  cleanup();
  resetAccountDataForTests();
});

/** Records the details of a window event until `stop` is called. */
function listenFor(name: string) {
  const heard: unknown[] = [];
  const listen = (e: Event) => heard.push((e as CustomEvent).detail);
  window.addEventListener(name, listen);
  return { heard, stop: () => window.removeEventListener(name, listen) };
}

/** Whether a promise has settled by now. */
async function settled(promise: Promise<unknown>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
}

describe("DesktopCloud", () => {
  it("signs this computer out even when the server can't be told, and says so", async () => {
    const d = await desktop({ signOutError: new Error("Failed to fetch") });
    await waitFor(() => d.seen.cloud !== null, { what: "the session" });
    const result = await d.seen.cloud!.signOut();
    expect(result).toEqual({ notice: SERVER_NOT_TOLD });
    expect(d.signOut).toHaveBeenCalledWith({ scope: "local" });
    await waitFor(() => d.seen.cloud === null, { what: "no session" });
  });

  it("starts syncing again when deleting the cloud data fails, and says so", async () => {
    const d = await desktop();
    await waitFor(() => d.seen.cloud !== null && d.account.row?.version === 1, { what: "the first upload" });
    const cloud = d.seen.cloud!;
    d.failures.list = new Error("Storage is down.");
    await expect(cloud.deleteCloudData()).rejects.toThrow(deleteUnfinishedText("Storage is down."));
    expect(d.signOut).not.toHaveBeenCalled();
    expect(d.seen.cloud).toBe(cloud);
    d.vault.write("a change after the failed deletion");
    expect(cloud.engine.hasUnsyncedChanges).toBe(true);
  });

  it("tracks nothing while the first-link choice waits, so the choice is still asked at the next start", async () => {
    const d = await desktop({ signedIn: false });
    d.account.commitDirect("u/db/00000001-a.sqlite", "the account's");
    await waitFor(() => d.seen.auth !== null, { what: "the sign-in state" });
    await d.seen.auth!.signIn(USER.email, "a good password");
    await waitFor(() => d.seen.auth!.pending !== null, { what: "the choice" });
    d.vault.write("edited while the choice waits");
    await Promise.resolve();
    expect(await d.store.get("sync:u")).toBeUndefined();
    await d.seen.auth!.pending!.choose("account");
    await waitFor(() => d.vault.text === "the account's", { what: "the account's data" });
    expect(await d.store.get("linked-account")).toBe("u");
  });

  it("announces a conflict copy to the page, as the web edition does", async () => {
    const d = await desktop();
    await waitFor(() => d.seen.cloud !== null && d.account.row?.version === 1, { what: "the first upload" });
    const announced: unknown[] = [];
    const listen = (e: Event) => announced.push((e as CustomEvent).detail);
    window.addEventListener(CONFLICT_EVENT, listen);
    try {
      d.vault.write("edited here");
      d.account.commitDirect("u/db/00000002-other.sqlite", "the other computer's");
      await d.seen.cloud!.engine.syncNow();
      const copies = await d.store.keys("backup:u:conflict:");
      expect(copies).toHaveLength(1);
      expect(announced).toEqual(copies);
    } finally {
      window.removeEventListener(CONFLICT_EVENT, listen);
    }
  });

  it("disposes the session when the library reports it ended elsewhere, and links another account that signs in", async () => {
    const d = await desktop();
    await waitFor(() => d.seen.cloud !== null && d.account.row?.version === 1, { what: "the first upload" });
    const cloud = d.seen.cloud!;
    d.emit("SIGNED_OUT", null); // the refresh token was revoked, or the session expired
    await waitFor(() => d.seen.cloud === null, { what: "no session" });
    // the engine is stopped: a change is no longer this account's to sync
    d.vault.write("a change after the session ended");
    expect(cloud.engine.hasUnsyncedChanges).toBe(false);
    expect(d.signOut).not.toHaveBeenCalled();

    // another account with data of its own: this computer's data is not simply taken as its own
    const other = { id: "o", email: "o@student.test" };
    d.emit("SIGNED_IN", other);
    await waitFor(() => d.seen.auth!.pending !== null, { what: "the other account's first-link choice" });
    const asked = d.seen.auth!.pending;
    // the same account's later sign-in event (another window, say) links nothing again
    d.emit("SIGNED_IN", other);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(d.seen.auth!.pending).toBe(asked);
  });

  it("holds the account's data for the calendar mirror until a newly linked account's first sync is done", async () => {
    const d = await desktop({ signedIn: false });
    d.account.commitDirect("u/db/00000001-a.sqlite", "the account's");
    await waitFor(() => d.seen.auth !== null, { what: "the sign-in state" });
    await d.seen.auth!.signIn(USER.email, "a good password");
    await waitFor(() => d.seen.auth!.pending !== null, { what: "the choice" });
    // the database still holds this computer's data, of whoever used it before
    expect(await settled(accountDataSettled())).toBe(false);
    const download = d.account.holdNextDownload();
    const choosing = d.seen.auth!.pending!.choose("account");
    await download.reached;
    expect(await settled(accountDataSettled())).toBe(false);
    download.release();
    await choosing;
    await waitFor(() => d.vault.text === "the account's", { what: "the account's data" });
    await accountDataSettled();
  });

  it.each([
    ["goes up at the next sign-in to the same account", false],
    ["is kept as a conflict copy when another device moved the account on meanwhile", true],
  ])("an edit made while signed out %s", async (_name, movedOn) => {
    const d = await desktop();
    await waitFor(() => d.seen.cloud !== null && d.account.row?.version === 1, { what: "the first upload" });
    await d.seen.cloud!.signOut();
    await waitFor(() => d.seen.cloud === null, { what: "no session" });
    d.vault.write("a course added while signed out");
    if (movedOn) d.account.commitDirect("u/db/00000002-other.sqlite", "the other computer's");
    const { heard: announced, stop } = listenFor(CONFLICT_EVENT);
    try {
      await d.seen.auth!.signIn(USER.email, "a good password");
      if (movedOn) {
        await waitFor(() => d.vault.text === "the other computer's", { what: "the other computer's version" });
        const copies = await d.store.keys("backup:u:conflict:");
        expect(copies).toHaveLength(1);
        expect(decode((await d.store.get(copies[0]!)) as Uint8Array)).toBe("a course added while signed out");
        expect(announced).toEqual(copies);
      } else {
        await waitFor(() => d.account.row?.version === 2, { what: "the edit's version" });
        const path = d.account.row!.object_path!;
        const stored = d.account.objects.get(path)!.bytes;
        expect(decode(path.endsWith(".gz") ? gunzipSync(stored) : stored)).toBe("a course added while signed out");
      }
      await waitFor(() => d.seen.cloud?.engine.hasUnsyncedChanges === false, { what: "nothing unsynced" });
    } finally {
      stop();
    }
  });

  it("signs out, keeping this computer's data, when another device deleted the cloud data; the next sign-in puts it back", async () => {
    const d = await desktop();
    await waitFor(() => d.seen.cloud !== null && d.account.row?.version === 1, { what: "the first upload" });
    const { heard: told, stop } = listenFor(SIGNED_OUT_EVENT);
    try {
      d.account.objects.clear();
      d.account.row = null;
      await d.seen.cloud!.engine.syncNow();
      await waitFor(() => d.seen.cloud === null, { what: "no session" });
      expect(d.signOut).toHaveBeenCalledWith({ scope: "local" });
      expect(told).toEqual([CLOUD_DATA_DELETED_TEXT]);
      expect(d.account.row).toBeNull();
      expect(d.vault.text).toBe("this computer's");
    } finally {
      stop();
    }
    await d.seen.auth!.signIn(USER.email, "a good password");
    await waitFor(() => d.account.row?.version === 1, { what: "this computer's data back in the account" });
  });

  it("deleting the cloud data here leaves nothing that reads as deleted elsewhere at the next sign-in", async () => {
    const d = await desktop();
    await waitFor(() => d.seen.cloud !== null && d.account.row?.version === 1, { what: "the first upload" });
    const { heard: told, stop } = listenFor(SIGNED_OUT_EVENT);
    try {
      await d.seen.cloud!.deleteCloudData();
      await waitFor(() => d.seen.cloud === null, { what: "no session" });
      await d.seen.auth!.signIn(USER.email, "a good password");
      await waitFor(() => d.account.row?.version === 1, { what: "this computer's data in the account" });
      expect(told).toEqual([]);
    } finally {
      stop();
    }
  });
});
