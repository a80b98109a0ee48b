// Small reply helpers shared by the stand-in's services.

export function sendJson(res, status, value, headers = {}) {
  const body = value === undefined ? "" : JSON.stringify(value);
  res.writeHead(status, { "Content-Type": "application/json; charset=utf-8", ...headers });
  res.end(body);
}

export function sendEmpty(res, status = 204) {
  res.writeHead(status);
  res.end();
}

export function sendBytes(res, bytes, type = "application/octet-stream", headers = {}) {
  res.writeHead(200, { "Content-Type": type, "Content-Length": String(bytes.length), ...headers });
  res.end(bytes);
}

export function sendHtml(res, status, html) {
  res.writeHead(status, { "Content-Type": "text/html; charset=utf-8" });
  res.end(html);
}

export function redirect(res, location) {
  res.writeHead(302, { Location: location });
  res.end();
}

/** The request body as JSON; null when it is empty or not JSON. */
export function jsonBody(body) {
  if (!body || body.length === 0) return null;
  try {
    return JSON.parse(body.toString("utf8"));
  } catch {
    return null;
  }
}

/** The bearer token of the Authorization header, or null. */
export function bearerOf(req) {
  const header = req.headers.authorization ?? "";
  const match = /^Bearer\s+(.+)$/i.exec(header);
  return match ? match[1].trim() : null;
}

export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}
