// The auth subset the interface's client library uses: password sign-in, refresh, sign-up in its
// three modes ("open" signs in at once, "confirm" mails a link, "closed" refuses), recovery mails,
// the user record, password change and logout. Sent mails land in `state.mailbox` for tests; with
// `state.refuseLogout` set, logout fails as an outage would, and `liveSessionsOf` tells whether a
// user's refresh tokens still work.

import { randomBytes, randomUUID } from "node:crypto";
import { bearerOf, jsonBody, sendEmpty, sendJson } from "../lib/http.mjs";
import { signJwt, verifyJwt } from "../lib/jwt.mjs";

const ACCESS_SECONDS = 3600;
const MIN_PASSWORD = 6;

function authError(res, status, code, msg) {
  sendJson(res, status, { code: status, error_code: code, msg });
}

function publicUser(user) {
  return {
    id: user.id,
    aud: "authenticated",
    role: "authenticated",
    email: user.email,
    email_confirmed_at: user.confirmedAt,
    confirmed_at: user.confirmedAt,
    app_metadata: { provider: "email", providers: ["email"] },
    user_metadata: {},
    identities: [],
    created_at: user.createdAt,
    updated_at: user.updatedAt,
    is_anonymous: false,
  };
}

/** Helpers the other services share: who a bearer belongs to. */
export function createAuthState({ secret, now }) {
  const users = new Map(); // id → user
  const refreshTokens = new Map(); // token → { userId, sessionId }
  const revokedSessions = new Set();
  const confirmOnUse = new Map(); // session id of a mailed confirmation link → user id

  const byEmail = (email) => [...users.values()].find((u) => u.email === String(email ?? "").trim().toLowerCase());

  function createUser(email, password, { confirmed = true } = {}) {
    const at = new Date(now()).toISOString();
    const user = {
      id: randomUUID(),
      email: String(email).trim().toLowerCase(),
      password,
      confirmedAt: confirmed ? at : null,
      createdAt: at,
      updatedAt: at,
    };
    users.set(user.id, user);
    return user;
  }

  function issueSession(user, sessionId = randomUUID()) {
    const iat = Math.floor(now() / 1000);
    const exp = iat + ACCESS_SECONDS;
    const access = signJwt(
      { aud: "authenticated", exp, iat, sub: user.id, email: user.email, role: "authenticated", session_id: sessionId },
      secret,
    );
    const refresh = randomBytes(24).toString("base64url");
    refreshTokens.set(refresh, { userId: user.id, sessionId });
    return {
      access_token: access,
      token_type: "bearer",
      expires_in: ACCESS_SECONDS,
      expires_at: exp,
      refresh_token: refresh,
      user: publicUser(user),
    };
  }

  /** The user a request's bearer token names, when the token is valid and its session not ended. */
  function userOf(req) {
    const claims = verifyJwt(bearerOf(req), secret, Math.floor(now() / 1000));
    if (!claims || claims.role !== "authenticated" || revokedSessions.has(claims.session_id)) return null;
    const user = users.get(claims.sub) ?? null;
    if (user && !user.confirmedAt && confirmOnUse.get(claims.session_id) === user.id) {
      user.confirmedAt = new Date(now()).toISOString();
    }
    return user;
  }

  function endSession(sessionId) {
    revokedSessions.add(sessionId);
    for (const [token, entry] of refreshTokens) if (entry.sessionId === sessionId) refreshTokens.delete(token);
  }

  /** The sessions of a user whose refresh token would still get a fresh session (without using it). */
  function liveSessionsOf(userId) {
    const live = new Set();
    for (const entry of refreshTokens.values()) {
      if (entry.userId === userId && !revokedSessions.has(entry.sessionId)) live.add(entry.sessionId);
    }
    return [...live];
  }

  return { users, refreshTokens, confirmOnUse, byEmail, createUser, issueSession, userOf, endSession, liveSessionsOf, publicUser };
}

function linkWithSession(redirectTo, session, type) {
  const fragment = new URLSearchParams({
    access_token: session.access_token,
    expires_at: String(session.expires_at),
    expires_in: String(session.expires_in),
    refresh_token: session.refresh_token,
    token_type: "bearer",
    type,
  });
  return `${redirectTo}#${fragment}`;
}

export function createAuthService(ctx) {
  const { auth, state, now } = ctx;

  const mail = (to, kind, link) => state.mailbox.push({ to, kind, link, at: new Date(now()).toISOString() });

  return {
    name: "auth",
    async handle(req, res, url, body) {
      if (!url.pathname.startsWith("/auth/v1/")) return false;
      const route = url.pathname.slice("/auth/v1".length);
      const input = jsonBody(body) ?? {};
      const redirectTo = url.searchParams.get("redirect_to") || ctx.origin();

      if (req.method === "POST" && route === "/token") {
        const grant = url.searchParams.get("grant_type");
        if (grant === "password") {
          const user = auth.byEmail(input.email);
          if (!user || user.password !== input.password) {
            authError(res, 400, "invalid_credentials", "Invalid login credentials");
          } else if (!user.confirmedAt) {
            authError(res, 400, "email_not_confirmed", "Email not confirmed");
          } else {
            sendJson(res, 200, auth.issueSession(user));
          }
          return true;
        }
        if (grant === "refresh_token") {
          const entry = auth.refreshTokens.get(input.refresh_token);
          const user = entry && auth.users.get(entry.userId);
          if (!entry || !user) {
            authError(res, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
            return true;
          }
          auth.refreshTokens.delete(input.refresh_token);
          sendJson(res, 200, auth.issueSession(user, entry.sessionId));
          return true;
        }
        authError(res, 400, "unsupported_grant_type", "Unsupported grant type");
        return true;
      }

      if (req.method === "POST" && route === "/signup") {
        const mode = state.signupMode;
        if (mode === "closed") {
          authError(res, 422, "signup_disabled", "Signups not allowed for this instance");
          return true;
        }
        const email = String(input.email ?? "").trim().toLowerCase();
        if (!/^[^@\s]+@[^@\s]+$/.test(email)) {
          authError(res, 400, "validation_failed", "Unable to validate email address: invalid format");
          return true;
        }
        if (typeof input.password !== "string" || input.password.length < MIN_PASSWORD) {
          sendJson(res, 422, {
            code: 422,
            error_code: "weak_password",
            msg: `Password should be at least ${MIN_PASSWORD} characters.`,
            weak_password: { reasons: ["length"] },
          });
          return true;
        }
        if (auth.byEmail(email)) {
          authError(res, 422, "user_already_exists", "User already registered");
          return true;
        }
        const user = auth.createUser(email, input.password, { confirmed: mode === "open" });
        if (mode === "open") {
          sendJson(res, 200, auth.issueSession(user));
        } else {
          // The mailed link carries a session, as the real confirmation does; using it confirms.
          const sessionId = randomUUID();
          auth.confirmOnUse.set(sessionId, user.id);
          mail(email, "confirm", linkWithSession(redirectTo, auth.issueSession(user, sessionId), "signup"));
          sendJson(res, 200, auth.publicUser(user));
        }
        return true;
      }

      if (req.method === "POST" && route === "/recover") {
        const user = auth.byEmail(input.email);
        if (user) mail(user.email, "recovery", linkWithSession(redirectTo, auth.issueSession(user), "recovery"));
        sendJson(res, 200, {});
        return true;
      }

      if (route === "/user" && (req.method === "GET" || req.method === "PUT")) {
        const user = auth.userOf(req);
        if (!user) {
          authError(res, 401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
          return true;
        }
        if (req.method === "PUT" && input.password !== undefined) {
          if (typeof input.password !== "string" || input.password.length < MIN_PASSWORD) {
            authError(res, 422, "weak_password", `Password should be at least ${MIN_PASSWORD} characters.`);
            return true;
          }
          if (input.password === user.password) {
            authError(res, 422, "same_password", "New password should be different from the old password.");
            return true;
          }
          user.password = input.password;
          user.updatedAt = new Date(now()).toISOString();
        }
        sendJson(res, 200, auth.publicUser(user));
        return true;
      }

      if (req.method === "POST" && route === "/logout") {
        // A server that can't end sessions right now (`state.refuseLogout`), as an outage answers.
        if (state.refuseLogout) {
          authError(res, 503, "unavailable", "Service unavailable");
          return true;
        }
        const claims = verifyJwt(bearerOf(req), ctx.secret, Math.floor(now() / 1000));
        if (claims?.session_id) auth.endSession(claims.session_id);
        sendEmpty(res, 204);
        return true;
      }

      if (req.method === "GET" && route === "/settings") {
        sendJson(res, 200, { disable_signup: state.signupMode === "closed", mailer_autoconfirm: state.signupMode === "open" });
        return true;
      }

      authError(res, 404, "not_found", "Not found");
      return true;
    },
  };
}
