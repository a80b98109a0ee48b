// A stand-in for the Google Calendar API v3, as far as Quillbee's mirror uses it: calendars,
// events and the user's calendar list, under the path prefix the real API uses. It keeps its state
// in memory, answers failures in Google's error shape, can be told to fail a route (a fault queue per
// route) and logs every request for tests to assert on. Plain Node, no dependencies.
//
//   const google = createGoogleCalendarService({ acceptToken: (t) => t === "good" });
//   if (await google.handle(req, res, url, body)) return; // answered
//   google.faults.add("events.update", "notFound");         // the next PUT of an event answers 404
//   google.log                                              // [{ method, path, route, status, … }]

const PREFIX = "/calendar/v3";

/** Google's error reasons for the faults a test can ask for. */
const FAULTS = {
  unavailable: { status: 503, reason: "backendError", message: "Backend Error" },
  unauthorized: { status: 401, reason: "authError", message: "Invalid Credentials" },
  rateLimit: { status: 403, reason: "rateLimitExceeded", message: "Rate Limit Exceeded" },
  userRateLimit: { status: 403, reason: "userRateLimitExceeded", message: "User Rate Limit Exceeded" },
  tooMany: { status: 429, reason: "rateLimitExceeded", message: "Too Many Requests" },
  forbidden: { status: 403, reason: "insufficientPermissions", message: "Request had insufficient authentication scopes." },
  notFound: { status: 404, reason: "notFound", message: "Not Found" },
  gone: { status: 410, reason: "deleted", message: "Resource has been deleted" },
  conflict: { status: 409, reason: "duplicate", message: "The requested identifier already exists." },
  notUsed: {
    status: 403,
    reason: "accessNotConfigured",
    message:
      "Google Calendar API has not been used in project 1234567890 before or it is disabled. Enable it by visiting the API console then retry.",
  },
};

/** Event ids Google accepts: base32hex characters, 5 to 1024 of them. */
const EVENT_ID = /^[0-9a-v]{5,1024}$/;

function errorBody(status, reason, message) {
  return { error: { code: status, message, errors: [{ domain: "global", reason, message }] } };
}

function send(res, status, json) {
  if (status === 204 || json === undefined) {
    res.writeHead(status);
    res.end();
    return;
  }
  const text = JSON.stringify(json);
  res.writeHead(status, { "content-type": "application/json; charset=UTF-8", "content-length": Buffer.byteLength(text) });
  res.end(text);
}

function parseBody(body) {
  if (body === undefined || body === null) return undefined;
  if (typeof body === "object" && !Buffer.isBuffer(body) && !(body instanceof Uint8Array)) return body;
  const text = Buffer.isBuffer(body) || body instanceof Uint8Array ? Buffer.from(body).toString("utf8") : String(body);
  if (text === "") return undefined;
  return JSON.parse(text);
}

/** Which route a method and path are, with the ids in it; null for paths this service does not serve. */
function routeOf(method, path) {
  const parts = path.split("/").slice(1).map((p) => decodeURIComponent(p));
  const n = parts.length;
  if (parts[0] === "calendars") {
    if (n === 1 && method === "POST") return { name: "calendars.insert" };
    if (n === 2) {
      const name = { GET: "calendars.get", PATCH: "calendars.patch", PUT: "calendars.update", DELETE: "calendars.delete" }[method];
      return name ? { name, calendarId: parts[1] } : { name: "unsupported" };
    }
    if (n === 3 && parts[2] === "events") {
      const name = { POST: "events.insert", GET: "events.list" }[method];
      return name ? { name, calendarId: parts[1] } : { name: "unsupported" };
    }
    if (n === 4 && parts[2] === "events") {
      const name = { GET: "events.get", PUT: "events.update", PATCH: "events.patch", DELETE: "events.delete" }[method];
      return name ? { name, calendarId: parts[1], eventId: parts[3] } : { name: "unsupported" };
    }
    return { name: "unsupported" };
  }
  if (parts[0] === "users" && parts[1] === "me" && parts[2] === "calendarList") {
    if (n === 3 && method === "GET") return { name: "calendarList.list" };
    if (n === 4) {
      const name = { GET: "calendarList.get", PATCH: "calendarList.patch", PUT: "calendarList.update", DELETE: "calendarList.delete" }[method];
      return name ? { name, calendarId: parts[3] } : { name: "unsupported" };
    }
    return { name: "unsupported" };
  }
  return null;
}

function freshState() {
  return {
    nextCalendar: 1,
    nextEtag: 1,
    /** id → { id, summary, description, timeZone } */
    calendars: new Map(),
    /** calendar id → the user's list entry { id, summary, description, backgroundColor, foregroundColor, accessRole } */
    calendarList: new Map(),
    /** calendar id → Map(event id → event resource); deleted events stay as status "cancelled" */
    events: new Map(),
  };
}

export function createGoogleCalendarService({ acceptToken = () => true, pageSize } = {}) {
  let state = freshState();
  const log = [];
  /** route name → queued faults, each used once */
  const queues = new Map();

  const faults = {
    /** Queues a fault for the next `times` requests of a route: a name of FAULTS or { status, reason, message }. */
    add(route, fault, times = 1) {
      const spec = typeof fault === "string" ? FAULTS[fault] : fault;
      if (!spec) throw new Error(`Unknown fault ${fault}`);
      const queue = queues.get(route) ?? [];
      for (let i = 0; i < times; i += 1) queue.push(spec);
      queues.set(route, queue);
    },
    /** Faults still waiting, per route. */
    pending() {
      return Object.fromEntries([...queues].filter(([, q]) => q.length > 0).map(([r, q]) => [r, q.length]));
    },
    clear() {
      queues.clear();
    },
    kinds: Object.keys(FAULTS),
  };

  const etag = () => `"${state.nextEtag++}"`;

  function calendarResource(c) {
    return { kind: "calendar#calendar", etag: etag(), id: c.id, summary: c.summary, description: c.description, timeZone: c.timeZone };
  }

  function listEntryResource(e) {
    return { kind: "calendar#calendarListEntry", etag: etag(), ...e };
  }

  function eventResource(calendarId, e) {
    return { kind: "calendar#event", etag: etag(), organizer: { email: calendarId, self: true }, ...e };
  }

  /** Answers one request of a known route; returns [status, json]. */
  function answer(route, url, body) {
    const { calendarId, eventId } = route;
    const missing = () => [404, errorBody(404, "notFound", "Not Found")];
    switch (route.name) {
      case "calendars.insert": {
        if (!body || typeof body.summary !== "string" || body.summary === "") return [400, errorBody(400, "required", "Missing title.")];
        const id = `qb${String(state.nextCalendar++).padStart(4, "0")}@group.calendar.google.com`;
        const calendar = { id, summary: body.summary, description: body.description ?? "", timeZone: body.timeZone ?? "UTC" };
        state.calendars.set(id, calendar);
        state.events.set(id, new Map());
        state.calendarList.set(id, { id, summary: calendar.summary, description: calendar.description, timeZone: calendar.timeZone, backgroundColor: "#9fe1e7", foregroundColor: "#000000", colorId: "14", accessRole: "owner" });
        return [200, calendarResource(calendar)];
      }
      case "calendars.get": {
        const c = state.calendars.get(calendarId);
        return c ? [200, calendarResource(c)] : missing();
      }
      case "calendars.patch":
      case "calendars.update": {
        const c = state.calendars.get(calendarId);
        if (!c) return missing();
        for (const field of ["summary", "description", "timeZone"]) if (body && typeof body[field] === "string") c[field] = body[field];
        const entry = state.calendarList.get(calendarId);
        if (entry) Object.assign(entry, { summary: c.summary, description: c.description });
        return [200, calendarResource(c)];
      }
      case "calendars.delete": {
        if (!state.calendars.has(calendarId)) return missing();
        state.calendars.delete(calendarId);
        state.calendarList.delete(calendarId);
        state.events.delete(calendarId);
        return [204];
      }
      case "events.insert": {
        const events = state.events.get(calendarId);
        if (!events) return missing();
        const id = body?.id;
        if (typeof id !== "string" || !EVENT_ID.test(id)) return [400, errorBody(400, "invalid", "Invalid resource id value.")];
        if (events.has(id)) return [409, errorBody(409, "duplicate", "The requested identifier already exists.")];
        const event = { ...body, id, status: body.status ?? "confirmed" };
        events.set(id, event);
        return [200, eventResource(calendarId, event)];
      }
      case "events.update": {
        const events = state.events.get(calendarId);
        if (!events || !events.has(eventId)) return missing();
        // Like Google, an update of a cancelled event brings it back when it says "confirmed".
        const event = { ...body, id: eventId, status: body?.status ?? "confirmed" };
        events.set(eventId, event);
        return [200, eventResource(calendarId, event)];
      }
      case "events.get": {
        const event = state.events.get(calendarId)?.get(eventId);
        return event ? [200, eventResource(calendarId, event)] : missing();
      }
      case "events.delete": {
        const events = state.events.get(calendarId);
        const event = events?.get(eventId);
        if (!event) return missing();
        if (event.status === "cancelled") return [410, errorBody(410, "deleted", "Resource has been deleted")];
        event.status = "cancelled";
        return [204];
      }
      case "events.list": {
        const events = state.events.get(calendarId);
        if (!events) return missing();
        return [200, { kind: "calendar#events", items: [...events.values()].filter((e) => e.status !== "cancelled").map((e) => eventResource(calendarId, e)) }];
      }
      case "calendarList.list": {
        const role = url.searchParams.get("minAccessRole");
        const all = [...state.calendarList.values()].filter((e) => !role || role !== "owner" || e.accessRole === "owner");
        const size = Math.min(Number(url.searchParams.get("maxResults") ?? 100) || 100, pageSize ?? 250, 250);
        const from = Number(url.searchParams.get("pageToken") ?? 0) || 0;
        const items = all.slice(from, from + size).map(listEntryResource);
        const out = { kind: "calendar#calendarList", etag: etag(), items };
        if (from + size < all.length) out.nextPageToken = String(from + size);
        return [200, out];
      }
      case "calendarList.get": {
        const entry = state.calendarList.get(calendarId);
        return entry ? [200, listEntryResource(entry)] : missing();
      }
      case "calendarList.patch":
      case "calendarList.update": {
        const entry = state.calendarList.get(calendarId);
        if (!entry) return missing();
        const rgb = /^#[0-9a-f]{6}$/i;
        if (body && (body.backgroundColor !== undefined || body.foregroundColor !== undefined)) {
          // Google takes RGB colours only when colorRgbFormat=true, and both of them at once.
          if (url.searchParams.get("colorRgbFormat") !== "true") return [400, errorBody(400, "invalid", "Invalid color: colorRgbFormat must be true.")];
          if (!rgb.test(body.backgroundColor ?? "") || !rgb.test(body.foregroundColor ?? "")) return [400, errorBody(400, "invalid", "Invalid color.")];
          entry.backgroundColor = body.backgroundColor;
          entry.foregroundColor = body.foregroundColor;
          delete entry.colorId;
        }
        return [200, listEntryResource(entry)];
      }
      case "calendarList.delete": {
        if (!state.calendarList.delete(calendarId)) return missing();
        return [204];
      }
      default:
        return [405, errorBody(405, "methodNotAllowed", "Method not allowed")];
    }
  }

  async function handle(req, res, url, body) {
    const address = url instanceof URL ? url : new URL(String(url ?? req.url), "http://127.0.0.1");
    if (address.pathname !== PREFIX && !address.pathname.startsWith(`${PREFIX}/`)) return false;
    const path = address.pathname.slice(PREFIX.length) || "/";
    const method = (req.method ?? "GET").toUpperCase();
    const route = routeOf(method, path);
    if (!route) return false;

    const entry = { method, path, query: address.search, route: route.name, status: 0, body: undefined, at: Date.now() };
    log.push(entry);
    const reply = (status, json) => {
      entry.status = status;
      send(res, status, json);
      return true;
    };

    const auth = req.headers?.authorization ?? "";
    const bearer = /^Bearer (.+)$/i.exec(auth)?.[1] ?? null;
    if (!bearer || !(await acceptToken(bearer))) {
      return reply(401, errorBody(401, "authError", "Request had invalid authentication credentials."));
    }
    let parsed;
    try {
      parsed = parseBody(body);
    } catch {
      return reply(400, errorBody(400, "parseError", "Parse Error"));
    }
    entry.body = parsed;

    const fault = queues.get(route.name)?.shift();
    if (fault) return reply(fault.status, errorBody(fault.status, fault.reason, fault.message));

    const [status, json] = answer(route, address, parsed);
    return reply(status, json);
  }

  return {
    name: "google-calendar",
    handle,
    log,
    faults,
    get state() {
      return state;
    },
    /** Empties the calendars, the fault queues and the log. */
    reset() {
      state = freshState();
      queues.clear();
      log.length = 0;
    },
    /** The events of a calendar that are not cancelled, for assertions. */
    liveEvents(calendarId) {
      return [...(state.events.get(calendarId)?.values() ?? [])].filter((e) => e.status !== "cancelled");
    },
  };
}
