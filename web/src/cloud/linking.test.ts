import { describe, expect, it } from "vitest";
import { createMemoryStore } from "../data/web/webStore";
import { fakeAccount, fakeVault } from "../test/fakeCloud";
import { ACCOUNT_UNREADABLE, LINKED_ACCOUNT_KEY, planLink, recordLinkedAccount } from "./linking";

const A = "user-a";
const B = "user-b";

async function plan(options: { linkedTo?: string; metaOf?: string[]; accountHasData: boolean; localHasData: boolean }) {
  const store = createMemoryStore();
  if (options.linkedTo) await recordLinkedAccount(store, options.linkedTo);
  for (const uid of options.metaOf ?? []) await store.set(`sync:${uid}`, { baseVersion: 1, dirty: false, lastSyncedAt: null });
  const account = fakeAccount();
  if (options.accountHasData) account.commitDirect(`${A}/db/00000001-a.sqlite`, "the account's");
  const result = await planLink({
    uid: A,
    vault: fakeVault(options.localHasData ? "this computer's" : ""),
    backend: account.backend(A),
    store,
    isOnline: () => true,
  });
  return result.kind === "choose" ? "choose" : result.firstLink ? "first link" : "resume";
}

describe("planLink", () => {
  it.each([
    // the same account again: it resumes without asking
    { linkedTo: A, metaOf: [A], accountHasData: true, localHasData: true, want: "resume" },
    // a database from before the link was recorded resumes the account whose bookkeeping it holds
    { linkedTo: undefined, metaOf: [A], accountHasData: true, localHasData: true, want: "resume" },
    // A signs in after B took B's data here: a first link with the choice, never a resume
    { linkedTo: B, metaOf: [A, B], accountHasData: true, localHasData: true, want: "choose" },
    { linkedTo: B, metaOf: [A, B], accountHasData: true, localHasData: false, want: "first link" },
    { linkedTo: B, metaOf: [A, B], accountHasData: false, localHasData: true, want: "first link" },
    { linkedTo: undefined, metaOf: [], accountHasData: true, localHasData: true, want: "choose" },
    { linkedTo: undefined, metaOf: [], accountHasData: false, localHasData: true, want: "first link" },
  ])("linked to $linkedTo with bookkeeping of $metaOf, account data $accountHasData, local data $localHasData: $want", async (c) => {
    expect(await plan(c)).toBe(c.want);
  });

  it("reads the account again after a transient failure, then asks for the choice", async () => {
    const account = fakeAccount();
    account.commitDirect(`${A}/db/00000001-a.sqlite`, "the account's");
    const backend = account.backend(A);
    let failures = 2;
    const waited: number[] = [];
    const result = await planLink({
      uid: A,
      vault: fakeVault("this computer's"),
      backend: { readVault: async () => (failures-- > 0 ? Promise.reject(new Error("Failed to fetch")) : backend.readVault()) },
      store: createMemoryStore(),
      isOnline: () => true,
      waits: [10, 20],
      wait: async (ms) => void waited.push(ms),
    });
    expect(result).toMatchObject({ kind: "choose", remote: { version: 1 } });
    expect(waited).toEqual([10, 20]);
  });

  it.each([
    { online: true, waits: 2 },
    { online: false, waits: 0 },
  ])("refuses a first link it cannot read the account for (online $online, $waits waits)", async ({ online, waits }) => {
    const store = createMemoryStore();
    const waited: number[] = [];
    await expect(
      planLink({
        uid: A,
        vault: fakeVault("this computer's"),
        backend: { readVault: async () => Promise.reject(new Error("Failed to fetch")) },
        store,
        isOnline: () => online,
        waits: [10, 20],
        wait: async (ms) => void waited.push(ms),
      }),
    ).rejects.toThrow(ACCOUNT_UNREADABLE);
    expect(waited).toHaveLength(waits);
    expect(await store.get(LINKED_ACCOUNT_KEY)).toBeUndefined();
  });
});
