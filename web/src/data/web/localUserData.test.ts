import { describe, expect, it } from "vitest";
import { clearAccountCaches } from "./localUserData";

function cacheStorage(names: string[]) {
  const left = new Set(names);
  return {
    left,
    keys: async () => [...left],
    delete: async (name: string) => left.delete(name),
  };
}

describe("clearAccountCaches", () => {
  it("removes every cache but the service worker's app shell", async () => {
    const storage = cacheStorage(["workbox-precache-v2-https://quillbee.example/", "quillbee-api", "workbox-runtime-https://quillbee.example/"]);
    await clearAccountCaches(storage);
    expect([...storage.left]).toEqual(["workbox-precache-v2-https://quillbee.example/"]);
  });

  it("does nothing where the page can't reach Cache Storage", async () => {
    await expect(clearAccountCaches(undefined)).resolves.toBeUndefined();
    const refusing = { keys: () => Promise.reject(new DOMException("denied", "SecurityError")), delete: async () => false };
    await expect(clearAccountCaches(refusing)).resolves.toBeUndefined();
  });
});
