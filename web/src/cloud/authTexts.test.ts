import { describe, expect, it } from "vitest";
import { INVITE_ONLY_TEXT, MISMATCH_TEXT, NO_MATCH_TEXT, newPasswordProblem, SHORT_PASSWORD_TEXT, signInErrorText, signUpErrorText } from "./authTexts";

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
});
