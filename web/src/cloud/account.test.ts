import { describe, expect, it, vi } from "vitest";
import { changePassword, conflictCopyNotice, localCopies, localCopyFileName, NEW_MISMATCH_TEXT, SAME_PASSWORD_TEXT, WRONG_CURRENT_TEXT } from "./account";
import { OFFLINE_CHANGE_PASSWORD, SHORT_PASSWORD_TEXT } from "./authTexts";
import { createMemoryStore } from "../data/web/webStore";

function fakeAuth(current: string) {
  const auth = {
    signInWithPassword: vi.fn(async ({ password }: { password: string }) => ({ error: password === current ? null : { message: "Invalid login credentials" } })),
    updateUser: vi.fn(async () => ({ error: null })),
  };
  return { auth } as unknown as Parameters<typeof changePassword>[0] & { auth: typeof auth };
}

describe("changePassword", () => {
  it.each([
    ["current-pass", "short", "short", SHORT_PASSWORD_TEXT],
    ["current-pass", "new-password-1", "new-password-2", NEW_MISMATCH_TEXT],
    ["same-password", "same-password", "same-password", SAME_PASSWORD_TEXT],
    ["wrong-current", "new-password-1", "new-password-1", WRONG_CURRENT_TEXT],
  ])("refuses %s → %s", async (current, next, again, text) => {
    const client = fakeAuth("right-current");
    await expect(changePassword(client, "a@b.c", current, next, again, () => true)).rejects.toThrow(text);
    expect(client.auth.updateUser).not.toHaveBeenCalled();
  });

  it("checks the current password before updating", async () => {
    const client = fakeAuth("right-current");
    await changePassword(client, "a@b.c", "right-current", "new-password-1", "new-password-1", () => true);
    expect(client.auth.updateUser).toHaveBeenCalledWith({ password: "new-password-1" });
  });

  it("says offline when the check fails offline", async () => {
    const client = fakeAuth("right-current");
    await expect(changePassword(client, "a@b.c", "x-current", "new-password-1", "new-password-1", () => false)).rejects.toThrow(OFFLINE_CHANGE_PASSWORD);
  });
});

describe("local copies", () => {
  it("lists a user's copies newest first with their kind and time", async () => {
    const store = createMemoryStore({
      "backup:u:conflict:2026-03-01T10:00:00.000Z": new Uint8Array(),
      "backup:u:before-restore:2026-03-02T09:30:00.000Z": new Uint8Array(),
      "backup:other:conflict:2026-03-03T00:00:00.000Z": new Uint8Array(),
    });
    expect(await localCopies(store, "u")).toEqual([
      { key: "backup:u:conflict:2026-03-01T10:00:00.000Z", kind: "conflict", at: "2026-03-01T10:00:00.000Z" },
      { key: "backup:u:before-restore:2026-03-02T09:30:00.000Z", kind: "before-restore", at: "2026-03-02T09:30:00.000Z" },
    ]);
    expect(localCopyFileName("2026-03-01T10:07:00.000Z")).toBe("Quillbee 2026-03-01-10-07.sqlite3");
  });
});

describe("conflictCopyNotice", () => {
  it("names the copy by its label in Settings and its time", () => {
    const text = conflictCopyNotice("backup:u:conflict:2026-03-02T10:00:00.000Z");
    expect(text).toMatch(/^Newer data came from another device\. Your changes here were saved as “Unsynced changes from this device” \(.*2026.*\) in Settings › Account & sync\.$/);
  });

  it("still says where the copy is without a time", () => {
    expect(conflictCopyNotice("")).toBe(
      "Newer data came from another device. Your changes here were saved as “Unsynced changes from this device” in Settings › Account & sync.",
    );
  });
});
