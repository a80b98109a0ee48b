// A local stand-in of the hosted backend, spoken over the same HTTP that the interface's client
// library (@supabase/supabase-js) uses, so the unchanged client can sign in, sync and connect against
// it. Plain Node, no dependencies. Run `node standin/server.mjs [--port N] [--web DIR]` and point the
// interface at the printed address with the printed key (see README). It serves the web edition
// (`npm run build:web`'s output, web/dist-web) on the same origin, or the built files in DIR.
//
// Services. The server asks each service in turn, in order, until one answers:
//   service = { name, async handle(req, res, url, body) → boolean }   (true when it answered)
// `body` is the whole request body as a Buffer. Extra services come in `startStandin({ services })`,
// each either such an object or a factory `(context) → service` called with
//   context = { state, auth, tokens, origin(), key, secret, now }.
// Provider access tokens: the "token" action vends them from `tokens` (lib/tokens.mjs); a provider
// stand-in takes `tokens.accepts(provider)` (a `(bearer) → boolean`) as its `acceptToken`, e.g.
//   startStandin({ services: [(c) => createSomeProviderService({ acceptToken: c.tokens.accepts("some") })] })
// Built-in order: auth, rest (vaults, commit_vault), storage (bucket vaults), functions ("quillbee"
// and the consent page), the Spotify Web API (/v1/me/player, /v1/me/playlists, accepting the
// vended Spotify tokens), Google Calendar v3 under /calendar/v3 (honouring the Google tokens that
// the "token" action vends; `google` on the answer has its state, fault queue and request log),
// then the extra services, then the built web edition.

import { randomBytes } from "node:crypto";
import { existsSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { sendJson } from "./lib/http.mjs";
import { createTokenRegistry } from "./lib/tokens.mjs";
import { createAuthService, createAuthState } from "./services/auth.mjs";
import { createFunctionsService, PROVIDERS } from "./services/functions.mjs";
import { createGoogleCalendarService } from "./services/googleCalendar.mjs";
import { createRestService } from "./services/rest.mjs";
import { createSpotifyWebService } from "./services/spotifyWeb.mjs";
import { createStorageService } from "./services/storage.mjs";
import { createWebAppService } from "./services/webApp.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const DEFAULT_WEB_ROOT = resolve(here, "../web/dist");
/** The web edition as `npm run build:web` writes it: what the command line serves unless told otherwise. */
export const WEB_EDITION_ROOT = resolve(here, "../web/dist-web");

/** The publishable key the stand-in accepts: vendor-style prefix, 46 characters in all. */
export const STANDIN_KEY = "sb_publishable_standin000000000000000000000000";

const ALLOWED_HEADERS =
  "authorization, apikey, content-type, x-client-info, x-upsert, cache-control, x-supabase-api-version, " +
  "prefer, accept-profile, content-profile, range, x-metadata, content-encoding";

/**
 * Starts the stand-in on 127.0.0.1.
 * options: port (0 = a free one), services (extra, see above), webRoot (built web edition; null for
 * none), signupMode ("open" | "confirm" | "closed"), providers (available ones), aiLimit (requests a
 * day; 0 = AI off), tokenLifetimeSeconds, now (clock in ms), key.
 */
export async function startStandin(options = {}) {
  const now = options.now ?? Date.now;
  const key = options.key ?? STANDIN_KEY;
  const secret = options.secret ?? randomBytes(32).toString("hex");
  const state = {
    signupMode: options.signupMode ?? "open",
    providers: options.providers ?? [...PROVIDERS],
    aiLimit: options.aiLimit ?? 20,
    tokenLifetimeSeconds: options.tokenLifetimeSeconds ?? 3600,
    allowedRedirects: options.allowedRedirects ?? null,
    vaults: new Map(),
    objects: new Map(),
    connections: new Map(),
    aiUsage: new Map(),
    aiRequests: [],
    consents: new Map(),
    codes: new Map(),
    connectCounter: 0,
    mailbox: [],
    requests: [],
    /** While set, logout fails as an outage of the auth service answers it. */
    refuseLogout: false,
    /** While set (a message), commit_vault fails with it, as a procedure that raises an error answers. */
    commitFault: null,
  };
  let origin = "";
  const auth = createAuthState({ secret, now });
  const tokens = options.tokens ?? createTokenRegistry({ now });
  const context = { state, auth, tokens, origin: () => origin, key, secret, now };

  const rest = createRestService(context);
  const storage = createStorageService(context);
  const spotify = createSpotifyWebService({ acceptToken: tokens.accepts("spotify") });
  const google = createGoogleCalendarService({ acceptToken: tokens.accepts("google") });
  const extra = (options.services ?? []).map((s) => (typeof s === "function" ? s(context) : s));
  const webRoot = options.webRoot === undefined ? (existsSync(DEFAULT_WEB_ROOT) ? DEFAULT_WEB_ROOT : null) : options.webRoot;
  const services = [
    createAuthService(context),
    rest,
    storage,
    createFunctionsService(context),
    spotify,
    google,
    ...extra,
    ...(webRoot ? [createWebAppService({ root: webRoot })] : []),
  ];
  const keyed = /^\/(auth|rest|storage|functions)\/v1\//;

  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", async () => {
      const url = new URL(req.url ?? "/", origin || "http://127.0.0.1");
      state.requests.push({ method: req.method, path: url.pathname, search: url.search });
      res.setHeader("Access-Control-Allow-Origin", req.headers.origin ?? "*");
      res.setHeader("Vary", "Origin");
      res.setHeader("Access-Control-Expose-Headers", "content-range, x-supabase-api-version, content-type");
      if (req.method === "OPTIONS") {
        res.writeHead(204, {
          "Access-Control-Allow-Methods": "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS",
          "Access-Control-Allow-Headers": req.headers["access-control-request-headers"] ?? ALLOWED_HEADERS,
          "Access-Control-Max-Age": "600",
        });
        res.end();
        return;
      }
      if (keyed.test(url.pathname) && req.headers.apikey !== key) {
        sendJson(res, 401, { message: "Invalid API key", hint: "Double check the publishable key." });
        return;
      }
      const body = Buffer.concat(chunks);
      try {
        for (const service of services) {
          if (await service.handle(req, res, url, body)) return;
        }
        sendJson(res, 404, { message: "Not found" });
      } catch (e) {
        if (!res.headersSent) sendJson(res, 500, { message: String(e?.message ?? e) });
        else res.end();
      }
    });
  });
  await new Promise((done) => server.listen(options.port ?? 0, "127.0.0.1", done));
  origin = `http://127.0.0.1:${server.address().port}`;

  return {
    origin,
    key,
    state,
    auth,
    tokens,
    storage,
    rest,
    /** The Spotify Web API stand-in (player and playlists), served on the same origin. */
    spotify,
    google,
    /** Where the interface reaches the Google Calendar stand-in. */
    googleApi: `${origin}/calendar/v3`,
    /** A confirmed account, as an invitation would leave it. */
    createUser: (email, password) => auth.createUser(email, password),
    /** The last mail sent to an address, or null. */
    lastMail: (to) => [...state.mailbox].reverse().find((m) => m.to === String(to).toLowerCase()) ?? null,
    /** Requests whose path starts with a prefix. */
    requestsTo: (prefix) => state.requests.filter((r) => r.path.startsWith(prefix)),
    close: () =>
      new Promise((done) => {
        server.closeAllConnections?.();
        server.close(() => done());
      }),
  };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const option = (name) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : undefined;
  };
  const port = Number(option("--port") ?? 54321);
  const webRoot = resolve(option("--web") ?? WEB_EDITION_ROOT);
  const serving = existsSync(join(webRoot, "app.html"));
  const standin = await startStandin({
    port,
    signupMode: process.env.STANDIN_SIGNUP ?? "open",
    webRoot: serving ? webRoot : null,
  });
  console.log(`listening on ${standin.origin}`);
  console.error(`publishable key: ${standin.key}`);
  console.error(
    serving
      ? `serving the web edition from ${webRoot} (sign up at ${standin.origin}/signup)`
      : `no built web edition in ${webRoot}: build it with \`cd web && npm run build:web\` (see README)`,
  );
}
