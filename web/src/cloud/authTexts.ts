// What the account forms say when the service refuses: the service's own words turned into the
// interface's, and the offline texts of each form.

import { UNREACHABLE_TEXT } from "./server";

export const NO_MATCH_TEXT = "That email and password don’t match an account.";
export const INVITE_ONLY_TEXT =
  "Quillbee isn’t open for new accounts yet. It’s invite-only while we test, so check back soon.";
export const SHORT_PASSWORD_TEXT = "Use at least 10 characters.";
export const MISMATCH_TEXT = "The passwords don’t match.";
export const MIN_PASSWORD_LENGTH = 10;

export const OFFLINE_SIGN_IN = "You’re offline. Connect to sign in.";
export const OFFLINE_SIGN_UP = "You’re offline. Connect to create your account.";
export const OFFLINE_DESKTOP_SIGN_IN = "You’re offline. Connect to the internet to sign in.";
export const OFFLINE_CHANGE_PASSWORD = "You’re offline. Connect to change your password.";

export function signInErrorText(message: string): string {
  return /invalid login/i.test(message) ? NO_MATCH_TEXT : message;
}

/** "disabled", "signups not allowed", or "sign", one character at most, "up(s) (are) not allowed". */
const CLOSED_SIGNUP = /disabled|signups not allowed|sign.?ups? (are )?not allowed/i;

export function signUpErrorText(message: string): string {
  return CLOSED_SIGNUP.test(message) ? INVITE_ONLY_TEXT : message;
}

/** The form's own checks of a new password, in order; null when it passes. */
export function newPasswordProblem(password: string, confirmation: string): string | null {
  if (password.length < MIN_PASSWORD_LENGTH) return SHORT_PASSWORD_TEXT;
  if (password !== confirmation) return MISMATCH_TEXT;
  return null;
}


/**
 * The browsers' and the client library's own words for a request that never reached the server
 * ("Failed to fetch" in Chromium, "NetworkError when attempting to fetch resource." in Firefox,
 * "Load failed" in Safari, "fetch failed" in Node), alone or behind the error's type name.
 */
const NETWORK_FAILURE = /^(?:(?:Type|Fetch|AuthRetryableFetch|StorageUnknown)Error:\s*)?(?:failed to fetch|fetch failed|load failed|networkerror when attempting to fetch resource\.?|network request failed)$/i;

/** A failure's text for the screen: a request that never got through becomes a sentence. */
export function readableFailure(message: string): string {
  return NETWORK_FAILURE.test(message.trim()) ? UNREACHABLE_TEXT : message;
}

export function isOnline(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

export function messageOf(e: unknown): string {
  if (e instanceof Error) return readableFailure(e.message);
  if (typeof e === "string") return readableFailure(e);
  if (e && typeof e === "object" && typeof (e as { message?: unknown }).message === "string") {
    return readableFailure((e as { message: string }).message);
  }
  return String(e);
}
