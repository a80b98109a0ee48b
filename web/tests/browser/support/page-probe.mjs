// A few helpers installed into the page under test as `window.__probe`: calls over the command
// channel exactly as the page's own code makes them, and a record of native events and policy
// violations. `base` and `headers` are the channel of the shell at hand.
export const PROBE = `function installProbe(base, headers) {
  const probe = {
    events: [],
    violations: [],
    async call(name, body = "{}", type = "application/json") {
      const response = await fetch(base + name, { method: "POST", headers: { ...headers, "Content-Type": type }, body });
      const contentType = response.headers.get("Content-Type") || "";
      const value = contentType.startsWith("application/octet-stream")
        ? new Uint8Array(await response.arrayBuffer())
        : await response.text();
      return { status: response.status, type: contentType, value };
    },
  };
  document.addEventListener("securitypolicyviolation", (e) =>
    probe.violations.push({
      directive: (e.effectiveDirective || e.violatedDirective).replace(/-(elem|attr)$/, ""),
      blocked: e.blockedURI,
    }));
  window.__probe = probe;
  return true;
}`;

/** Page source: the snapshot's bytes out, the same bytes back in, and the answers on the way. */
export const BYTES_ROUND_TRIP = `async function bytesRoundTrip() {
  const p = window.__probe;
  const snapshot = await p.call("sync_snapshot");
  if (!(snapshot.value instanceof Uint8Array)) return { skipped: snapshot.value };
  const replaced = await p.call("sync_replace", snapshot.value, "application/octet-stream");
  const asJson = await p.call("sync_replace", "{}");
  const empty = await p.call("sync_replace", new Uint8Array(0), "application/octet-stream");
  const again = await p.call("sync_snapshot");
  return {
    type: snapshot.type,
    header: String.fromCharCode(...snapshot.value.subarray(0, 16)),
    length: snapshot.value.length,
    againLength: again.value.length,
    replaced: [replaced.status, replaced.value],
    asJson: [asJson.status, JSON.parse(asJson.value)],
    empty: [empty.status, JSON.parse(empty.value)],
  };
}`;

/** Page source: refused loads from a host outside the policy, and what the page saw of them. */
export const OUTSIDE_POLICY = `async function outsidePolicy(outside) {
  const outcome = {};
  try {
    await fetch(outside + "/data.json");
    outcome.fetch = "loaded";
  } catch (e) {
    outcome.fetch = "refused";
  }
  const load = (tag, attrs) => new Promise((done) => {
    const el = document.createElement(tag);
    el.onload = () => done("loaded");
    el.onerror = () => done("refused");
    Object.assign(el, attrs);
    document.body.append(el);
    // A load that neither loads nor fails is an answer of its own, not a refusal.
    setTimeout(() => done("no answer"), 30000);
  });
  outcome.image = await load("img", { src: outside + "/picture.png" });
  outcome.script = await load("script", { src: outside + "/code.js" });
  // Violation reports arrive on their own schedule: wait until one has come
  // for each refused kind of load (or a generous bound passes).
  const seen = () => new Set(window.__probe.violations.map((v) => v.directive));
  for (let waited = 0; waited < 30000 && !["connect-src", "img-src", "script-src"].every((d) => seen().has(d)); waited += 50)
    await new Promise((r) => setTimeout(r, 50));
  outcome.violations = window.__probe.violations.map((v) => v.directive).sort();
  return outcome;
}`;

/** Page source: whether a picture at this address loads. */
export const IMAGE_LOADS = `function imageLoads(src) {
  return new Promise((done) => {
    const img = new Image();
    img.onload = () => done(img.naturalWidth > 0);
    img.onerror = () => done(false);
    img.src = src;
  });
}`;

/** The policy the app page came with, read back from the page's own address. */
export const PAGE_POLICY = `async function pagePolicy(address) {
  const response = await fetch(address);
  return response.headers.get("Content-Security-Policy");
}`;
