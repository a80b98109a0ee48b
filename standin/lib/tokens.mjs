// The one registry of provider access tokens that the "token" action vends. A provider stand-in
// (Google Calendar, Spotify, …) is handed `accepts(provider)` as its `acceptToken` checker, so it
// honours exactly the tokens this backend issued and has not yet seen expire or revoked.

import { randomBytes } from "node:crypto";

export function createTokenRegistry({ now = Date.now, lifetimeSeconds = 3600 } = {}) {
  const tokens = new Map(); // token → { provider, userId, until }
  return {
    /** A fresh token for a user's connection; `expiresIn` in seconds. */
    issue(provider, userId, expiresIn = lifetimeSeconds) {
      const accessToken = `standin-${provider}-${randomBytes(18).toString("base64url")}`;
      tokens.set(accessToken, { provider, userId, until: now() + expiresIn * 1000 });
      return { accessToken, expiresIn };
    },
    /** The checker for one provider: (bearer) → boolean. */
    accepts(provider) {
      return (bearer) => {
        const entry = tokens.get(String(bearer ?? "").replace(/^Bearer\s+/i, ""));
        return Boolean(entry && entry.provider === provider && entry.until > now());
      };
    },
    /** Who a valid token belongs to, or null. */
    owner(bearer) {
      const entry = tokens.get(String(bearer ?? "").replace(/^Bearer\s+/i, ""));
      return entry && entry.until > now() ? { provider: entry.provider, userId: entry.userId } : null;
    },
    revoke(provider, userId) {
      for (const [token, entry] of tokens) {
        if (entry.provider === provider && entry.userId === userId) tokens.delete(token);
      }
    },
  };
}
