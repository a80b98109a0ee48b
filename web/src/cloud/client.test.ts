import { afterEach, describe, expect, it, vi } from "vitest";
import { BACKEND_OVERRIDE_KEY, NO_SITE_TEXT, siteAddress } from "./client";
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
