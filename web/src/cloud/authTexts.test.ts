import { describe, expect, it } from "vitest";
import { INVITE_ONLY_TEXT, messageOf, MISMATCH_TEXT, NO_MATCH_TEXT, newPasswordProblem, readableFailure, SHORT_PASSWORD_TEXT, signInErrorText, signUpErrorText } from "./authTexts";
import { UNREACHABLE_TEXT } from "./server";

describe("account form texts", () => {
  it.each([
    ["Invalid login credentials", NO_MATCH_TEXT],
    ["INVALID LOGIN", NO_MATCH_TEXT],
    ["Email not confirmed", "Email not confirmed"],
  ])("sign-in error %s", (message, text) => expect(signInErrorText(message)).toBe(text));

  it.each([
    ["Signups not allowed for this instance", INVITE_ONLY_TEXT],
    ["Email signups are disabled", INVITE_ONLY_TEXT],
    ["Sign-ups are not allowed", INVITE_ONLY_TEXT],
    ["signup not allowed", INVITE_ONLY_TEXT],
    ["Sign ups not allowed", INVITE_ONLY_TEXT],
    ["Signing up not allowed", "Signing up not allowed"],
    ["User already registered", "User already registered"],
  ])("sign-up error %s", (message, text) => expect(signUpErrorText(message)).toBe(text));

  it.each([
    ["123456789", "123456789", SHORT_PASSWORD_TEXT],
    ["123456789", "different", SHORT_PASSWORD_TEXT],
    ["1234567890", "1234567891", MISMATCH_TEXT],
    ["1234567890", "1234567890", null],
  ])("new password %s / %s", (a, b, problem) => expect(newPasswordProblem(a, b)).toBe(problem));

  it.each([
    ["Failed to fetch", UNREACHABLE_TEXT],
    ["TypeError: Failed to fetch", UNREACHABLE_TEXT],
    ["fetch failed", UNREACHABLE_TEXT],
    ["NetworkError when attempting to fetch resource.", UNREACHABLE_TEXT],
    ["Load failed", UNREACHABLE_TEXT],
    ["Invalid login credentials", "Invalid login credentials"],
    ["Failed to fetch the playlist cover", "Failed to fetch the playlist cover"],
  ])("a failure reading %s is shown as %s", (message, text) => {
    expect(readableFailure(message)).toBe(text);
    expect(messageOf(new TypeError(message))).toBe(text);
    expect(messageOf({ name: "AuthRetryableFetchError", message })).toBe(text);
  });
});
