// A stand-in for the Spotify Web API, as far as Quillbee's Music panel and playlist list use it: the
// player endpoints under /v1/me/player and the user's playlists under /v1/me/playlists. One user,
// in memory: devices, the active one, what plays and how loud, whether the account has Premium. It
// answers failures in Spotify's error shape, can be told to fail a route (a fault queue per route)
// and logs every request for tests to assert on. Plain Node, no dependencies.
//
//   const spotify = createSpotifyWebService({ acceptToken: (t) => t === "good" });
//   if (await spotify.handle(req, res, url, body)) return;   // answered
//   spotify.faults.add("player.play", "premium");              // the next PUT /play answers 403
//   spotify.setState({ premium: false, devices: [] });
//   spotify.log                                                // [{ method, path, query, route, status, body }]

/** Spotify's error bodies for the faults a test can ask for. */
const FAULTS = {
  unauthorized: { status: 401, message: "The access token expired" },
  scope: { status: 401, message: "Permissions missing" },
  premium: { status: 403, message: "Player command failed: Premium required", reason: "PREMIUM_REQUIRED" },
  forbidden: { status: 403, message: "Insufficient client scope" },
  noDevice: { status: 404, message: "Player command failed: No active device found", reason: "NO_ACTIVE_DEVICE" },
  notFound: { status: 404, message: "Not found." },
  unavailable: { status: 503, message: "Service unavailable" },
};

const IMAGES = (id) => [640, 300, 64].map((size) => ({ url: `https://i.standin.example/${id}/${size}`, width: size, height: size }));

/** What each playlist or album plays, in order; a context the catalog does not know plays one track. */
const CATALOG = {
  "spotify:playlist:37i9dQZF1DWZeKCadgRdKQ": [
    { id: "deepfocus1", name: "Weightless Hours", artists: ["Lumen Field"], album: "Deep Focus", duration_ms: 241_000 },
    { id: "deepfocus2", name: "Quiet Rooms", artists: ["Lumen Field", "Orla Ness"], album: "Deep Focus", duration_ms: 198_000 },
  ],
  "spotify:playlist:37i9dQZF1DWWQRwui0ExPn": [{ id: "lofi1", name: "Rain on Tin", artists: ["Moss Tapes"], album: "Lo-Fi Beats", duration_ms: 150_000 }],
};

function freshState() {
  return {
    premium: true,
    devices: [
      { id: "desk-1", name: "Study laptop", type: "Computer", is_restricted: false },
      { id: "tv-1", name: "Living room TV", type: "TV", is_restricted: true },
    ],
    activeDevice: null,
    volume: 50,
    context: null,
    queue: [],
    index: 0,
    playing: false,
    progressMs: 0,
    playlists: [],
  };
}

function errorBody(status, message, reason) {
  return { error: reason ? { status, message, reason } : { status, message } };
}

function send(res, status, json) {
  if (status === 204 || json === undefined) {
    res.writeHead(status);
    res.end();
    return;
  }
  const text = JSON.stringify(json);
  res.writeHead(status, { "content-type": "application/json; charset=utf-8", "content-length": Buffer.byteLength(text) });
  res.end(text);
}

function parseBody(body) {
  if (body === undefined || body === null) return undefined;
  if (typeof body === "object" && !Buffer.isBuffer(body) && !(body instanceof Uint8Array)) return body;
  const text = Buffer.from(body).toString("utf8");
  if (text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/** The route a method and path are; null for paths this service does not serve. */
function routeOf(method, path) {
  if (path === "/v1/me/playlists") return method === "GET" ? "playlists.list" : "unsupported";
  if (!path.startsWith("/v1/me/player")) return null;
  const rest = path.slice("/v1/me/player".length);
  const table = {
    "GET ": "player.get",
    "GET /devices": "player.devices",
    "PUT /play": "player.play",
    "PUT /pause": "player.pause",
    "POST /next": "player.next",
    "POST /previous": "player.previous",
    "PUT /volume": "player.volume",
  };
  return table[`${method} ${rest.replace(/\/$/, "")}`] ?? "unsupported";
}

export function createSpotifyWebService({ acceptToken = () => true, pageSize = 50 } = {}) {
  let state = freshState();
  const log = [];
  const queues = new Map();

  const faults = {
    /** Queues a fault for the next `times` requests of a route: a name of FAULTS or { status, message, reason }. */
    add(route, fault, times = 1) {
      const spec = typeof fault === "string" ? FAULTS[fault] : fault;
      if (!spec) throw new Error(`Unknown fault ${fault}`);
      const queue = queues.get(route) ?? [];
      for (let i = 0; i < times; i += 1) queue.push(spec);
      queues.set(route, queue);
    },
    pending() {
      return Object.fromEntries([...queues].filter(([, q]) => q.length > 0).map(([r, q]) => [r, q.length]));
    },
    clear() {
      queues.clear();
    },
    kinds: Object.keys(FAULTS),
  };

  const current = () => state.queue[state.index] ?? null;

  function trackResource(t) {
    return {
      type: "track",
      uri: `spotify:track:${t.id}`,
      name: t.name,
      duration_ms: t.duration_ms,
      artists: t.artists.map((name) => ({ name })),
      album: { name: t.album, images: IMAGES(t.id) },
    };
  }

  function playerResource() {
    const device = state.devices.find((d) => d.id === state.activeDevice);
    const track = current();
    return {
      device: device ? { ...device, is_active: true, volume_percent: state.volume } : null,
      is_playing: state.playing && track !== null,
      progress_ms: state.progressMs,
      context: state.context ? { uri: state.context } : null,
      item: track ? trackResource(track) : null,
      currently_playing_type: "track",
    };
  }

  function tracksOf(body) {
    if (Array.isArray(body?.uris)) {
      return body.uris.map((uri, i) => ({ id: String(uri).split(":")[2] ?? `t${i}`, name: `Track ${String(uri).split(":")[2] ?? i}`, artists: ["Standin Artist"], album: "Singles", duration_ms: 180_000 }));
    }
    const context = body?.context_uri;
    if (typeof context !== "string") return null;
    return CATALOG[context] ?? [{ id: `${context.split(":")[2] ?? "x"}-1`, name: `First of ${context.split(":")[2] ?? "x"}`, artists: ["Standin Artist"], album: context, duration_ms: 200_000 }];
  }

  /** Answers one request of a known route; returns [status, json]. */
  function answer(route, url, body) {
    const needDevice = () => [404, errorBody(404, FAULTS.noDevice.message, "NO_ACTIVE_DEVICE")];
    const needPremium = () => [403, errorBody(403, FAULTS.premium.message, "PREMIUM_REQUIRED")];
    const control = route !== "player.get" && route !== "player.devices" && route !== "playlists.list";
    if (control && !state.premium) return needPremium();
    switch (route) {
      case "player.get":
        return state.activeDevice ? [200, playerResource()] : [204];
      case "player.devices":
        return [200, { devices: state.devices.map((d) => ({ ...d, is_active: d.id === state.activeDevice, volume_percent: state.volume })) }];
      case "player.play": {
        const deviceId = url.searchParams.get("device_id");
        if (deviceId) {
          const device = state.devices.find((d) => d.id === deviceId);
          if (!device) return [404, errorBody(404, "Device not found")];
          if (device.is_restricted) return [403, errorBody(403, "Player command failed: Restriction violated", "UNKNOWN")];
          state.activeDevice = deviceId;
        }
        if (!state.activeDevice) return needDevice();
        if (body !== undefined && body !== null) {
          const tracks = tracksOf(body);
          if (!tracks) return [400, errorBody(400, "Malformed json")];
          state.queue = tracks;
          state.index = 0;
          state.context = body.context_uri ?? null;
          state.progressMs = 0;
        }
        state.playing = state.queue.length > 0;
        return [204];
      }
      case "player.pause":
        if (!state.activeDevice) return needDevice();
        state.playing = false;
        return [204];
      case "player.next":
      case "player.previous":
        if (!state.activeDevice) return needDevice();
        if (state.queue.length > 0) {
          const step = route === "player.next" ? 1 : -1;
          state.index = (state.index + step + state.queue.length) % state.queue.length;
          state.progressMs = 0;
        }
        return [204];
      case "player.volume": {
        if (!state.activeDevice) return needDevice();
        const v = Number(url.searchParams.get("volume_percent"));
        if (!Number.isInteger(v) || v < 0 || v > 100) return [400, errorBody(400, "Invalid volume")];
        state.volume = v;
        return [204];
      }
      case "playlists.list": {
        const offset = Math.max(0, Number(url.searchParams.get("offset") ?? 0) || 0);
        const limit = Math.min(pageSize, Math.max(1, Number(url.searchParams.get("limit") ?? 20) || 20));
        const items = state.playlists.slice(offset, offset + limit).map((p) => ({
          uri: p.uri,
          name: p.name,
          images: p.images ?? [],
          tracks: { total: p.tracks ?? 0 },
          owner: { display_name: p.owner ?? null },
        }));
        const nextOffset = offset + limit;
        const next = nextOffset < state.playlists.length ? `${url.origin}/v1/me/playlists?limit=${limit}&offset=${nextOffset}` : null;
        return [200, { items, next, total: state.playlists.length, offset, limit }];
      }
      default:
        return [405, errorBody(405, "Method not allowed")];
    }
  }

  return {
    name: "spotify-web",
    log,
    faults,
    get state() {
      return state;
    },
    /** Replaces parts of the state (premium, devices, activeDevice, volume, playlists, …). */
    setState(patch) {
      Object.assign(state, patch);
    },
    reset() {
      state = freshState();
      log.length = 0;
      queues.clear();
    },
    async handle(req, res, url, body) {
      const parsedUrl = typeof url === "string" ? new URL(url, "http://127.0.0.1") : url;
      const route = routeOf(req.method ?? "GET", parsedUrl.pathname);
      if (route === null) return false;
      const parsedBody = parseBody(body);
      const entry = { method: req.method, path: parsedUrl.pathname, query: parsedUrl.search, route, status: 0, body: parsedBody, at: Date.now() };
      log.push(entry);
      const finish = (status, json) => {
        entry.status = status;
        send(res, status, json);
        return true;
      };
      const bearer = String(req.headers.authorization ?? "").replace(/^Bearer\s+/i, "");
      if (!bearer || !(await acceptToken(bearer))) return finish(401, errorBody(401, "Invalid access token"));
      const fault = queues.get(route)?.shift();
      if (fault) return finish(fault.status, errorBody(fault.status, fault.message, fault.reason));
      const [status, json] = answer(route, parsedUrl, parsedBody);
      return finish(status, json);
    },
  };
}
