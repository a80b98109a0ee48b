// The backend function "quillbee" with its six actions, and the providers' consent page that the
// OAuth start sends the browser to. Connections, AI allowance and pending consents live in `state`.

import { createHash, randomBytes } from "node:crypto";
import { escapeHtml, jsonBody, redirect, sendHtml, sendJson } from "../lib/http.mjs";

export const PROVIDERS = ["google", "spotify"];
const PROVIDER_NAMES = { google: "Google", spotify: "Spotify" };

const fail = (res, status, error) => sendJson(res, status, { error });

/** A made-up value for one JSON-schema node, so that a reply always fits the schema it was asked for. */
export function cannedValue(schema, name = "item", depth = 0) {
  const type = Array.isArray(schema?.type) ? schema.type[0] : schema?.type;
  if (schema?.enum?.length) return schema.enum[0];
  if (type === "object" || (schema?.properties && !type)) {
    const out = {};
    for (const [key, child] of Object.entries(schema?.properties ?? {})) out[key] = cannedValue(child, key, depth + 1);
    return out;
  }
  if (type === "array") {
    const count = Math.max(Number(schema?.minItems) || 0, 3);
    return Array.from({ length: count }, (_, i) => cannedValue(schema?.items ?? { type: "string" }, `${name} ${i + 1}`, depth + 1));
  }
  if (type === "integer" || type === "number") return Number(schema?.minimum ?? 0);
  if (type === "boolean") return false;
  return `Sample ${name}`;
}

const base64urlSha256 = (text) => createHash("sha256").update(text).digest("base64url");

export function createFunctionsService(ctx) {
  const { state, auth, tokens, now } = ctx;

  const connectionsOf = (userId) => {
    if (!state.connections.has(userId)) state.connections.set(userId, {});
    return state.connections.get(userId);
  };

  const today = () => new Date(now()).toISOString().slice(0, 10);
  const aiUsed = (userId) => {
    const entry = state.aiUsage.get(userId);
    return entry && entry.day === today() ? entry.used : 0;
  };

  function status(user) {
    const mine = connectionsOf(user.id);
    const out = {};
    for (const provider of PROVIDERS) {
      const c = mine[provider];
      out[provider] = {
        available: state.providers.includes(provider),
        connected: Boolean(c),
        since: c ? c.since : null,
        label: c ? c.label : null,
      };
    }
    out.ai = { available: state.aiLimit > 0, used: aiUsed(user.id), limit: state.aiLimit };
    return out;
  }

  const actions = {
    status: (user) => [200, status(user)],
    token: (user, args) => {
      const provider = args.provider;
      if (!PROVIDERS.includes(provider)) return [400, { error: "Unknown provider." }];
      const c = connectionsOf(user.id)[provider];
      if (!c) return [404, { error: `${PROVIDER_NAMES[provider]} isn’t connected.` }];
      if (c.revoked) return [409, { error: `${PROVIDER_NAMES[provider]} needs to be connected again.` }];
      return [200, tokens.issue(provider, user.id, state.tokenLifetimeSeconds)];
    },
    "oauth.start": (user, args) => {
      const { provider, redirectUri, codeChallenge, state: oauthState } = args;
      if (!PROVIDERS.includes(provider) || !state.providers.includes(provider)) return [400, { error: "Unknown provider." }];
      if (!isAllowedRedirect(redirectUri)) return [400, { error: "That return address isn’t allowed." }];
      if (typeof codeChallenge !== "string" || codeChallenge.length < 43) return [400, { error: "Missing code challenge." }];
      if (typeof oauthState !== "string" || !oauthState) return [400, { error: "Missing state." }];
      const ticket = randomBytes(16).toString("base64url");
      state.consents.set(ticket, { userId: user.id, provider, redirectUri, codeChallenge, state: oauthState });
      return [200, { url: `${ctx.origin()}/consent/${provider}?ticket=${ticket}` }];
    },
    "oauth.finish": (user, args) => {
      const { provider, code, codeVerifier, redirectUri } = args;
      const grant = state.codes.get(code);
      state.codes.delete(code);
      if (!grant || grant.userId !== user.id || grant.provider !== provider) return [400, { error: "That sign-in code isn’t valid." }];
      if (grant.redirectUri !== redirectUri) return [400, { error: "The return address doesn’t match." }];
      if (typeof codeVerifier !== "string" || base64urlSha256(codeVerifier) !== grant.codeChallenge) {
        return [400, { error: "The code verifier doesn’t match." }];
      }
      state.connectCounter += 1;
      connectionsOf(user.id)[provider] = {
        since: `${new Date(now()).toISOString()}#${state.connectCounter}`,
        label: provider === "google" ? user.email : "Stand-in listener",
      };
      return [200, { ok: true }];
    },
    disconnect: (user, args) => {
      if (!PROVIDERS.includes(args.provider)) return [400, { error: "Unknown provider." }];
      delete connectionsOf(user.id)[args.provider];
      tokens.revoke(args.provider, user.id);
      return [200, { ok: true }];
    },
    "ai.generate": (user, args) => {
      if (state.aiLimit <= 0) return [503, { error: "AI isn’t switched on for this account yet." }];
      const used = aiUsed(user.id);
      if (used >= state.aiLimit) return [429, { error: "You’ve used today’s AI requests. They reset tomorrow." }];
      const request = args.request ?? {};
      if (typeof request.prompt !== "string" || !request.prompt) return [400, { error: "The request has no prompt." }];
      state.aiUsage.set(user.id, { day: today(), used: used + 1 });
      state.aiRequests.push({ userId: user.id, request, pdfBytes: args.pdfBase64 ? Buffer.from(args.pdfBase64, "base64").length : 0 });
      const text = request.schema ? JSON.stringify(cannedValue(request.schema, "answer")) : "A canned reply from the stand-in.";
      return [200, { text, model: request.model ?? "stand-in", inputTokens: request.prompt.length, outputTokens: text.length }];
    },
  };

  function isAllowedRedirect(address) {
    try {
      const u = new URL(address);
      if (state.allowedRedirects) return state.allowedRedirects.includes(address);
      return (u.protocol === "https:" || u.protocol === "http:") && u.pathname === "/oauth/callback";
    } catch {
      return false;
    }
  }

  function consentPage(res, url, provider) {
    const ticket = url.searchParams.get("ticket") ?? "";
    const pending = state.consents.get(ticket);
    if (!pending || pending.provider !== provider) {
      sendHtml(res, 400, "<!doctype html><title>Consent</title><p>This sign-in link has expired.</p>");
      return;
    }
    const name = escapeHtml(PROVIDER_NAMES[provider]);
    sendHtml(
      res,
      200,
      `<!doctype html><html><head><meta charset="utf-8"><title>${name} consent</title></head><body>
<h1>Sign in with ${name}</h1><p>Quillbee (stand-in) wants to reach your ${name} account.</p>
<form method="post" action="/consent/${provider}/answer"><input type="hidden" name="ticket" value="${escapeHtml(ticket)}">
<button name="answer" value="allow">Allow</button> <button name="answer" value="deny">Cancel</button></form></body></html>`,
    );
  }

  function consentAnswer(res, provider, body) {
    const form = new URLSearchParams(body ? body.toString("utf8") : "");
    const ticket = form.get("ticket") ?? "";
    const pending = state.consents.get(ticket);
    state.consents.delete(ticket);
    if (!pending || pending.provider !== provider) {
      sendHtml(res, 400, "<!doctype html><title>Consent</title><p>This sign-in link has expired.</p>");
      return;
    }
    const back = new URL(pending.redirectUri);
    if (form.get("answer") === "allow") {
      const code = randomBytes(16).toString("base64url");
      state.codes.set(code, { ...pending });
      back.searchParams.set("code", code);
    } else {
      back.searchParams.set("error", "access_denied");
    }
    back.searchParams.set("state", pending.state);
    redirect(res, back.toString());
  }

  return {
    name: "functions",
    async handle(req, res, url, body) {
      const consent = /^\/consent\/(google|spotify)(\/answer)?$/.exec(url.pathname);
      if (consent) {
        if (req.method === "GET" && !consent[2]) consentPage(res, url, consent[1]);
        else if (req.method === "POST" && consent[2]) consentAnswer(res, consent[1], body);
        else sendHtml(res, 405, "Method not allowed");
        return true;
      }
      if (!url.pathname.startsWith("/functions/v1/")) return false;
      if (url.pathname !== "/functions/v1/quillbee") {
        fail(res, 404, "Function not found");
        return true;
      }
      if (req.method !== "POST") {
        fail(res, 405, "Method not allowed");
        return true;
      }
      const user = auth.userOf(req);
      if (!user) {
        fail(res, 401, "Sign in to Quillbee to use this.");
        return true;
      }
      const { action, ...args } = jsonBody(body) ?? {};
      const run = actions[action];
      if (!run) {
        fail(res, 400, "Unknown action.");
        return true;
      }
      const [status, reply] = run(user, args);
      sendJson(res, status, reply);
      return true;
    },
  };
}
