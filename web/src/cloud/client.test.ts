import { afterEach, describe, expect, it, vi } from "vitest";
import { BACKEND_OVERRIDE_KEY, createBackendClient, NO_SITE_TEXT, siteAddress } from "./client";
import { connect, oauthRedirect } from "./connections";

const storageWith = (record: unknown) => ({ getItem: (key: string) => (key === BACKEND_OVERRIDE_KEY ? JSON.stringify(record) : null) });

afterEach(() => {
  localStorage.clear();
  vi.unstubAllEnvs();
});

describe("the website's address", () => {
  it.each([
    ["the build's setting", null, "https://quillbee.example/", "https://quillbee.example"],
    ["a developer's record over the build's", storageWith({ site: "http://127.0.0.1:5000" }), "https://quillbee.example", "http://127.0.0.1:5000"],
    ["no setting: no address at all, none built in", null, "", null],
    ["an unusable setting", null, "ftp://quillbee.example", null],
  ])("%s", (_name, storage, built, site) => expect(siteAddress(storage, built)).toBe(site));

  it("makes the features that need it say so instead of using an address of their own", async () => {
    expect(() => oauthRedirect("https://elsewhere.example", false, null)).toThrow(new Error(NO_SITE_TEXT));
    expect(() => oauthRedirect("https://elsewhere.example", true, null)).toThrow(new Error(NO_SITE_TEXT));
    expect(oauthRedirect("https://quillbee.example", false, "https://quillbee.example")).toBe("https://quillbee.example/oauth/callback");
    vi.stubEnv("VITE_QUILLBEE_SITE", "");
    expect(siteAddress()).toBeNull();
    const navigate = vi.fn();
    await expect(connect("google", { desktop: true, navigate })).rejects.toThrow(NO_SITE_TEXT);
    expect(navigate).not.toHaveBeenCalled();
  });
});

describe("the backend client", () => {
  it("asks the browser to keep none of the account's answers in its HTTP cache", async () => {
    const seen: { url: string; cache: RequestCache | undefined }[] = [];
    vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
      seen.push({ url: String(input), cache: init?.cache });
      return new Response(input.toString().includes("/storage/") ? "bytes" : "[]", { status: 200, headers: { "content-type": "application/json" } });
    });
    try {
      const client = await createBackendClient({ url: "https://backend.example", key: "sb_publishable_test" }, null);
      await client.from("vaults").select("version").eq("user_id", "u").maybeSingle();
      await client.storage.from("vaults").download("u/db/00000001-a.sqlite.gz");
      await client.functions.invoke("quillbee", { body: { action: "status" } });
      expect(seen.map((r) => new URL(r.url).pathname)).toEqual([
        "/rest/v1/vaults",
        "/storage/v1/object/vaults/u/db/00000001-a.sqlite.gz",
        "/functions/v1/quillbee",
      ]);
      expect(seen.every((r) => r.cache === "no-store")).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
