// Where the web edition's sign-in gate sends the address in each state: the application's own paths
// stay, the sign-in forms' paths follow the form, and a `next` parameter survives the sign-in only
// when it names an application path on this site.

export type FormMode = "sign-in" | "sign-up";

export function isAppPath(path: string): boolean {
  return path === "/app" || path.startsWith("/app/") || path.startsWith("/oauth/");
}

export function formModeOf(pathname: string): FormMode {
  return pathname.startsWith("/signup") ? "sign-up" : "sign-in";
}

/** A `next` value that is safe to go to: same-site (not "//host"), and an application path. */
export function safeNext(next: string | null): string | null {
  if (!next || !next.startsWith("/") || next.startsWith("//") || next.startsWith("/\\")) return null;
  return isAppPath(next.split("?")[0]!.split("#")[0]!) ? next : null;
}

/** In the "ready" state: the address to replace the current one with, or null to stay. */
export function readyTarget(pathname: string, search: string): string | null {
  if (isAppPath(pathname)) return null;
  return safeNext(new URLSearchParams(search).get("next")) ?? "/app";
}

/** In the "signed-out" state: the address to replace the current one with, or null to stay. */
export function signedOutTarget(pathname: string, search: string): string | null {
  if (isAppPath(pathname)) {
    if (pathname === "/app" && search === "") return "/login";
    return `/login?next=${encodeURIComponent(pathname + search)}`;
  }
  const target = (formModeOf(pathname) === "sign-up" ? "/signup" : "/login") + (search.includes("next=") ? search : "");
  return target === pathname + search ? null : target;
}

/** The link type of an e-mail link: `type` of the fragment, else of the query. */
export function linkTypeOf(hash: string, search: string): string | null {
  const fromHash = new URLSearchParams(hash.replace(/^#/, "")).get("type");
  return fromHash ?? new URLSearchParams(search).get("type");
}
