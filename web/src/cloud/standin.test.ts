// @vitest-environment node
// The engine and the backend client against the local stand-in of the hosted backend, over real
// HTTP, with the unchanged client library.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
// The stand-in is plain JavaScript at the repository root.
// @ts-expect-error no type declarations for the stand-in
import { startStandin } from "../../../standin/server.mjs";
import { decode, fakeVault } from "../test/fakeCloud";
import { REFUSE_OTHER_FILES, vaultBackend } from "./backend";
import { createBackendClient } from "./client";
import { deleteCloudFiles, emptyFolder } from "./session";
import { createMemoryStore } from "../data/web/webStore";
import { VaultSync } from "./sync";
import { memoryStorage } from "../test/memoryStorage";

interface Standin {
  origin: string;
  key: string;
  state: { objects: Map<string, unknown>; vaults: Map<string, unknown>; commitFault: string | null };
  createUser(email: string, password: string): { id: string };
  close(): Promise<void>;
}

let standin: Standin;

beforeAll(async () => {
  standin = (await startStandin({ webRoot: null })) as Standin;
});
afterAll(() => standin.close());

async function signedIn(email: string, password = "correct horse battery") {
  const user = standin.createUser(email, password);
  const client = await createBackendClient({ url: standin.origin, key: standin.key }, memoryStorage());
  const { error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  return { uid: user.id, client };
}

function device(uid: string, client: Awaited<ReturnType<typeof signedIn>>["client"], text = "") {
  const vault = fakeVault(text);
  const engine = new VaultSync(vault, uid, vaultBackend(uid, client), { isOnline: () => true }, {
    store: createMemoryStore(),
    deviceLabel: () => "Mac",
  });
  return { vault, engine, store: (engine as unknown as { options: { store: ReturnType<typeof createMemoryStore> } }).options.store };
}

describe("against the stand-in", () => {
  it("two devices that commit against one version converge, and the loser keeps its work", async () => {
    const { uid, client } = await signedIn("two@devices.test");
    const laptop = device(uid, client, "base");
    await laptop.engine.start();
    const phone = device(uid, client);
    await phone.engine.start();
    expect(phone.vault.text).toBe("base");

    laptop.vault.write("laptop edit");
    phone.vault.write("phone edit");
    await Promise.all([laptop.engine.syncNow(), phone.engine.syncNow()]);
    await laptop.engine.syncNow();
    await phone.engine.syncNow();

    expect(laptop.vault.text).toBe(phone.vault.text);
    const winner = laptop.vault.text;
    const loser = winner === "laptop edit" ? phone : laptop;
    const copies = await loser.store.keys(`backup:${uid}:conflict:`);
    expect(copies).toHaveLength(1);
    expect(decode((await loser.store.get(copies[0]!)) as Uint8Array)).toBe(winner === "laptop edit" ? "phone edit" : "laptop edit");
    // only committed versions stay: the losing upload was removed
    const versions = await laptop.engine.versions();
    expect(versions.map((v) => v.version)).toEqual([2, 1]);
  });

  it("leaves no copy in the account for a commit the procedure refuses, however often it is retried", async () => {
    const { uid, client } = await signedIn("broken@commit.test");
    const laptop = device(uid, client, "first");
    await laptop.engine.start();
    standin.state.commitFault = "commit_vault is broken";
    try {
      for (let retry = 0; retry < 3; retry += 1) {
        laptop.vault.write(`edit ${retry}`);
        await laptop.engine.syncNow();
        expect(laptop.engine.currentStatus).toMatchObject({ state: "error", message: "commit_vault is broken" });
      }
      expect([...standin.state.objects.keys()].filter((p) => p.startsWith(`${uid}/db/`))).toHaveLength(1);
    } finally {
      standin.state.commitFault = null;
    }
    await laptop.engine.syncNow();
    expect((await laptop.engine.versions()).map((v) => v.version)).toEqual([2, 1]);
    expect([...standin.state.objects.keys()].filter((p) => p.startsWith(`${uid}/db/`))).toHaveLength(2);
  });

  it("deletes every file of an account with 450 of them, then the row", async () => {
    const { uid, client } = await signedIn("many@files.test");
    const backend = vaultBackend(uid, client);
    for (let i = 0; i < 450; i += 1) {
      await backend.upload(`${uid}/files/${String(i).padStart(4, "0")}-note.txt`, new Uint8Array([i & 255]));
    }
    await backend.upload(`${uid}/db/00000001-a.sqlite`, new Uint8Array([1]));
    await backend.commit(0, `${uid}/db/00000001-a.sqlite`, 5, "Mac");
    // one listing sees only the service's cap
    expect(await backend.list(`${uid}/files`)).toHaveLength(200);
    // each entry with the size the service records for it
    expect((await backend.list(`${uid}/db`)).map((f) => [f.name, f.size])).toEqual([["00000001-a.sqlite", 1]]);

    await deleteCloudFiles(uid, backend);
    expect([...standin.state.objects.keys()].filter((p) => p.startsWith(`${uid}/`))).toEqual([]);
    expect(await backend.readVault()).toBeNull();
  });

  it("refuses paths outside the caller's folder, in the client and in the service", async () => {
    const a = await signedIn("a@paths.test");
    const b = await signedIn("b@paths.test");
    const backend = vaultBackend(a.uid, a.client);
    await expect(backend.upload(`${b.uid}/db/00000001-x.sqlite`, new Uint8Array([1]))).rejects.toThrow(REFUSE_OTHER_FILES);
    await expect(backend.download(`${a.uid}/../${b.uid}/db/x`)).rejects.toThrow(REFUSE_OTHER_FILES);
    // the service refuses on its own, whatever a client sends
    const direct = await a.client.storage.from("vaults").upload(`${b.uid}/db/00000001-x.sqlite`, new Uint8Array([1]));
    expect(direct.error?.message).toMatch(/row-level security/);
    await a.client.storage.from("vaults").upload(`${a.uid}/db/00000001-x.sqlite`, new Uint8Array([1]));
    const foreign = await a.client.rpc("commit_vault", { expected: 0, new_path: `${b.uid}/db/00000001-x.sqlite`, new_schema: 5, new_device: "Mac" });
    expect(foreign.error?.message).toMatch(/invalid_path/);
    expect(standin.state.vaults.has(b.uid)).toBe(false);
  });
});

describe("emptyFolder", () => {
  it("repeats list-and-remove past the listing cap", async () => {
    const { fakeAccount } = await import("../test/fakeCloud");
    const account = fakeAccount(200);
    for (let i = 0; i < 450; i += 1) account.objects.set(`u/files/${i}-f`, { bytes: new Uint8Array(), createdAt: "t" });
    expect(await emptyFolder(account.backend("u"), "u/files")).toBe(450);
    expect(account.objects.size).toBe(0);
  });

  it("stops when a round removes nothing instead of listing forever", async () => {
    const { fakeAccount } = await import("../test/fakeCloud");
    const account = fakeAccount(200);
    account.objects.set("u/files/1-f", { bytes: new Uint8Array(), createdAt: "t" });
    const backend = { ...account.backend("u"), remove: async () => {} };
    await expect(emptyFolder(backend, "u/files")).rejects.toThrow(/couldn’t be removed/);
  });
});
