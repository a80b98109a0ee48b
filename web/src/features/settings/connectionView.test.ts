import { describe, expect, it } from "vitest";
import type { ConnectionsStatus } from "../../cloud";
import { CONNECTION_DESCRIPTIONS, connectionView, NO_ACCOUNT_HINT } from "./connectionView";

const off = { available: true, connected: false, since: null, label: null };
const status = (google: ConnectionsStatus["google"]): ConnectionsStatus => ({ google, spotify: off });

describe("connectionView", () => {
  it.each([
    ["connected with a label", status({ available: true, connected: true, since: "1", label: "me@x" }), false, true, { kind: "connected", label: "Google Calendar · me@x", hint: `Connected on all your devices. ${CONNECTION_DESCRIPTIONS.google}` }],
    ["connected without a label", status({ available: true, connected: true, since: "1", label: null }), false, true, { kind: "connected", label: "Google Calendar" }],
    ["not connected", status(off), false, true, { kind: "disconnected", hint: CONNECTION_DESCRIPTIONS.google }],
    ["not available", status({ ...off, available: false }), false, true, { kind: "unavailable", hint: "Coming soon: the app owner is still setting this up." }],
    ["loading", undefined, true, true, { kind: "checking", hint: "Checking…" }],
    ["no data with a session", null, false, true, { kind: "unreachable", hint: "Can’t reach Quillbee’s server right now. Try again in a moment." }],
    ["no data without a session", null, false, false, { kind: "signed-out", hint: "Sign in to Quillbee to connect accounts." }],
  ] as const)("%s", (_, data, loading, signedIn, expected) => {
    expect(connectionView("google", data, loading, signedIn)).toMatchObject(expected);
  });

  it("offers no sign-in where this build has no account to sign in to", () => {
    expect(connectionView("spotify", null, false, false, false)).toEqual({ kind: "unavailable", label: "Spotify", hint: NO_ACCOUNT_HINT });
  });
});
