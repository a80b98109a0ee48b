import { describe, expect, it } from "vitest";
import { linkTypeOf, readyTarget, signedOutTarget } from "./gatePaths";

describe("the gate's addresses", () => {
  it.each([
    ["/app", "", null],
    ["/app/x", "", null],
    ["/oauth/callback", "?code=1", null],
    ["/login", "", "/app"],
    ["/login", "?next=%2Fapp%3Fconnect%3Dgoogle%26from%3Dapp", "/app?connect=google&from=app"],
    ["/login", "?next=//evil.example/app", "/app"],
    ["/login", "?next=/login", "/app"],
    ["/login", "?next=https://evil.example/app", "/app"],
    ["/login", "?next=/%5Cevil", "/app"],
    ["/signup", "?next=/app/settings", "/app/settings"],
  ])("ready at %s%s → %s", (path, search, target) => expect(readyTarget(path, search)).toBe(target));

  it.each([
    ["/app", "", "/login"],
    ["/app", "?connect=google&from=app", "/login?next=%2Fapp%3Fconnect%3Dgoogle%26from%3Dapp"],
    ["/app/settings", "", "/login?next=%2Fapp%2Fsettings"],
    ["/login", "", null],
    ["/signup", "", null],
    ["/", "", "/login"],
    ["/login", "?next=%2Fapp", null],
    ["/login", "?type=recovery", "/login"],
    ["/signup/x", "?next=/app", "/signup?next=/app"],
  ])("signed out at %s%s → %s", (path, search, target) => expect(signedOutTarget(path, search)).toBe(target));

  it("reads the link type from the fragment first", () => {
    expect(linkTypeOf("#access_token=a&type=recovery", "?type=invite")).toBe("recovery");
    expect(linkTypeOf("", "?type=invite")).toBe("invite");
    expect(linkTypeOf("", "")).toBeNull();
  });
});
