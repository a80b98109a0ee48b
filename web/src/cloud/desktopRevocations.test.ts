import { afterEach, describe, expect, it } from "vitest";
import { AUTH_STORAGE_KEY } from "./client";
import { nativeOwedRevocations } from "./desktopRevocations";
import { desktopSessionStorage } from "./desktopSession";
import { OWED_REVOCATIONS_KEY, oweRevocation } from "./revocation";
import { endDeviceSession, endDeviceSessionAtOnce } from "./session";

/** The native side's account items as its commands answer them; each call takes a turn of its own. */
function nativeSide({ failSave = false } = {}) {
  const items = new Map<string, string>();
  const calls: string[] = [];
  const call = async <T>(cmd: string, args?: Record<string, unknown>): Promise<T> => {
    await new Promise((resolve) => setTimeout(resolve, 0));
    const item = typeof args?.item === "string" ? args.item : "session";
    calls.push(`${cmd} ${item}`);
    if (cmd === "account_session_load") return (items.get(item) ?? null) as T;
    if (cmd === "account_session_save") {
      if (failSave) throw new Error("The program's command channel is gone");
      items.set(item, String(args?.session));
      return { kept: "keyring" } as T;
    }
    if (cmd === "account_session_clear") {
      items.delete(item);
      return null as T;
    }
    throw new Error(`unexpected ${cmd}`);
  };
  const owed = () => JSON.parse(items.get("revocations-owed") ?? "[]") as string[];
  return { items, calls, call, owed };
}

const SESSION = JSON.stringify({ access_token: "desk-access", refresh_token: "desk-refresh" });

afterEach(() => localStorage.clear());

describe("the desktop's owed revocations", () => {
  it("are kept on the native side, and edits made together each find the one before", async () => {
    const side = nativeSide();
    const record = nativeOwedRevocations({ call: side.call, legacy: localStorage });
    await Promise.all([oweRevocation(record, "first"), oweRevocation(record, "second"), oweRevocation(record, "third")]);
    expect(side.owed()).toEqual(["first", "second", "third"]);
    await record.update(() => []);
    expect(side.items.has("revocations-owed")).toBe(false);
    expect(localStorage.length).toBe(0);
  });

  it("move an earlier version's record out of local storage once; a move that fails leaves it there", async () => {
    localStorage.setItem(OWED_REVOCATIONS_KEY, JSON.stringify(["old-refresh"]));
    const failing = nativeSide({ failSave: true });
    await expect(nativeOwedRevocations({ call: failing.call, legacy: localStorage }).list()).rejects.toThrow();
    expect(localStorage.getItem(OWED_REVOCATIONS_KEY)).not.toBeNull();

    const side = nativeSide();
    const record = nativeOwedRevocations({ call: side.call, legacy: localStorage });
    expect(await record.list()).toEqual(["old-refresh"]);
    expect(localStorage.getItem(OWED_REVOCATIONS_KEY)).toBeNull();
    expect(await record.list()).toEqual(["old-refresh"]);
    expect(side.calls.filter((c) => c.startsWith("account_session_save"))).toHaveLength(1);
  });

  it.each([
    ["a sign-out the server doesn't answer", (auth: Parameters<typeof endDeviceSession>[0], place: Parameters<typeof endDeviceSession>[1]) => endDeviceSession(auth, place)],
    ["a sign-out that doesn't wait", (auth: Parameters<typeof endDeviceSession>[0], place: Parameters<typeof endDeviceSession>[1]) => endDeviceSessionAtOnce(auth, place, 1000, async () => false)],
  ])("%s takes the refresh token from the desktop's session and owes it on the native side", async (_name, signOut) => {
    const side = nativeSide();
    side.items.set("session", SESSION);
    const place = {
      store: desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call: side.call, legacy: localStorage }),
      owed: nativeOwedRevocations({ call: side.call, legacy: localStorage }),
    };
    const auth = { signOut: async () => ({ error: new Error("Failed to fetch") }) } as unknown as Parameters<typeof endDeviceSession>[0];
    expect(await signOut(auth, place)).toBe(false);
    expect(side.items.has("session")).toBe(false);
    expect(side.owed()).toEqual(["desk-refresh"]);
    expect(localStorage.length).toBe(0);
  });
});
