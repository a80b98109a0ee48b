// What one connection row shows, from the status the account reports: a pure function of the
// provider, the query's state, whether a session exists and whether this build has an account at all.

import type { ConnectionsStatus, Provider } from "../../cloud";

export const CONNECTION_NAMES: Record<Provider, string> = { google: "Google Calendar", spotify: "Spotify" };

export const CONNECTION_DESCRIPTIONS: Record<Provider, string> = {
  google:
    "Adds Quillbee calendars (one per course, in its colour) with your deadlines, classes and daily plan. Quillbee can’t see the events in your other calendars.",
  spotify: "Shows your own playlists in Focus. Read-only: Quillbee can’t change anything in your Spotify account.",
};

/** Where no account can be signed in to, so no "Sign in" could lead anywhere. */
export const NO_ACCOUNT_HINT = "This copy of Quillbee was built without the cloud settings, so it can’t connect accounts.";

export type ConnectionView =
  | { kind: "connected"; label: string; hint: string; action: "disconnect" }
  | { kind: "disconnected"; label: string; hint: string; action: "connect" }
  | { kind: "unavailable"; label: string; hint: string }
  | { kind: "checking"; label: string; hint: string }
  | { kind: "unreachable"; label: string; hint: string; action: "retry" }
  | { kind: "signed-out"; label: string; hint: string; action: "sign-in" };

export function connectionView(
  provider: Provider,
  status: ConnectionsStatus | null | undefined,
  loading: boolean,
  signedIn: boolean,
  accountInBuild = true,
): ConnectionView {
  const name = CONNECTION_NAMES[provider];
  const description = CONNECTION_DESCRIPTIONS[provider];
  const entry = status?.[provider];
  if (!entry) {
    if (loading) return { kind: "checking", label: name, hint: "Checking…" };
    if (!signedIn && !accountInBuild) return { kind: "unavailable", label: name, hint: NO_ACCOUNT_HINT };
    return signedIn
      ? { kind: "unreachable", label: name, hint: "Can’t reach Quillbee’s server right now. Try again in a moment.", action: "retry" }
      : { kind: "signed-out", label: name, hint: "Sign in to Quillbee to connect accounts.", action: "sign-in" };
  }
  if (!entry.available) return { kind: "unavailable", label: name, hint: "Coming soon: the app owner is still setting this up." };
  if (entry.connected) {
    return {
      kind: "connected",
      label: entry.label ? `${name} · ${entry.label}` : name,
      hint: `Connected on all your devices. ${description}`,
      action: "disconnect",
    };
  }
  return { kind: "disconnected", label: name, hint: description, action: "connect" };
}
