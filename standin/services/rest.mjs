// The table `vaults` (read and delete of the caller's own row) and the procedure `commit_vault`,
// spoken as the REST layer of the hosted backend answers the client library.

import { jsonBody, sendEmpty, sendJson } from "../lib/http.mjs";

const COLUMNS = ["user_id", "version", "object_path", "schema_version", "device", "updated_at"];

function restError(res, status, code, message, details = null) {
  sendJson(res, status, { code, details, hint: null, message });
}

/** The `user_id=eq.X` style filters of a query string. */
function filtersOf(url) {
  const out = [];
  for (const [key, value] of url.searchParams) {
    if (["select", "limit", "offset", "order", "columns"].includes(key)) continue;
    const match = /^eq\.(.*)$/.exec(value);
    if (!match) return null;
    out.push([key, match[1]]);
  }
  return out;
}

function project(row, select) {
  if (!select || select === "*") return { ...row };
  const out = {};
  for (const raw of select.split(",")) {
    const name = raw.trim();
    if (!name) continue;
    if (!COLUMNS.includes(name)) return null;
    out[name] = row[name];
  }
  return out;
}

export function createRestService(ctx) {
  const { state, auth, now } = ctx;

  /** One compare-and-set, run without an await in between, so two callers can never both win. */
  function commitVault(user, args) {
    const expected = Number(args.expected);
    const path = String(args.new_path ?? "");
    if (!path.startsWith(`${user.id}/db/`) || path.includes("..")) {
      return { error: [400, "P0001", "invalid_path: the file must lie in the caller’s own db folder"] };
    }
    if (!state.objects.has(path)) return { error: [400, "P0001", "object_missing: upload the file first"] };
    const row = state.vaults.get(user.id);
    const current = row ? row.version : 0;
    if (!Number.isInteger(expected) || expected !== current) {
      return { error: [400, "P0001", "version_conflict"] };
    }
    const version = current + 1;
    state.vaults.set(user.id, {
      user_id: user.id,
      version,
      object_path: path,
      schema_version: Number(args.new_schema) || 0,
      device: args.new_device == null ? null : String(args.new_device),
      updated_at: new Date(now()).toISOString(),
    });
    return { version };
  }

  return {
    name: "rest",
    commitVault,
    async handle(req, res, url, body) {
      if (!url.pathname.startsWith("/rest/v1/")) return false;
      const user = auth.userOf(req);
      const route = url.pathname.slice("/rest/v1".length);

      if (route === "/rpc/commit_vault" && req.method === "POST") {
        if (!user) return restError(res, 401, "42501", "permission denied for function commit_vault"), true;
        // a broken procedure: it raises before it moves anything
        if (state.commitFault) return restError(res, 500, "XX000", state.commitFault), true;
        const result = commitVault(user, jsonBody(body) ?? {});
        if (result.error) restError(res, result.error[0], result.error[1], result.error[2]);
        else sendJson(res, 200, result.version);
        return true;
      }

      if (route === "/vaults") {
        const filters = filtersOf(url);
        if (!filters) return restError(res, 400, "PGRST100", "unsupported filter"), true;
        // Row-level rule: a caller sees and deletes only the row whose user_id is their own id.
        const rows = user
          ? [...state.vaults.values()].filter(
              (row) => row.user_id === user.id && filters.every(([key, value]) => String(row[key]) === value),
            )
          : [];
        if (req.method === "GET" || req.method === "HEAD") {
          const limit = url.searchParams.has("limit") ? Number(url.searchParams.get("limit")) : rows.length;
          const projected = rows.slice(0, limit).map((row) => project(row, url.searchParams.get("select")));
          if (projected.some((row) => row === null)) return restError(res, 400, "42703", "column does not exist"), true;
          const accept = req.headers.accept ?? "";
          if (accept.includes("application/vnd.pgrst.object+json")) {
            if (projected.length !== 1) {
              restError(res, 406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                `The result contains ${projected.length} rows`);
            } else sendJson(res, 200, projected[0]);
          } else sendJson(res, 200, projected);
          return true;
        }
        if (req.method === "DELETE") {
          for (const row of rows) state.vaults.delete(row.user_id);
          const prefer = req.headers.prefer ?? "";
          if (prefer.includes("return=representation")) sendJson(res, 200, rows);
          else sendEmpty(res, 204);
          return true;
        }
        restError(res, 405, "PGRST105", "only reads and deletes are open on vaults");
        return true;
      }

      restError(res, 404, "PGRST205", `Could not find the table '${route.slice(1)}' in the schema cache`);
      return true;
    },
  };
}
