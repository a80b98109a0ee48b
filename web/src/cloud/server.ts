// The one call of the backend function "quillbee": {action, …args} under the user's session.

import { loadBackendClient } from "./client";

/** The backend's one server function (a function of the backend, not a native command). */
export const SERVER_FUNCTION = "quillbee";

export class ServerError extends Error {
  readonly status: number;
  constructor(status: number, message: string) {
    super(message);
    this.name = "ServerError";
    this.status = status;
  }
}

export const NO_CLIENT_TEXT = "Sign in to Quillbee to use this.";
export const NO_SESSION_TEXT = "Sign in to Quillbee (Settings › Account & sync) to use this.";
export const UNREACHABLE_TEXT = "Couldn’t reach Quillbee’s server.";
export const OFFLINE_TEXT = "You’re offline.";

const online = () => (typeof navigator === "undefined" ? true : navigator.onLine !== false);

async function errorBody(context: unknown): Promise<{ status: number; error: string | null }> {
  if (!(context instanceof Response)) return { status: 0, error: null };
  let error: string | null = null;
  try {
    const body = (await context.clone().json()) as { error?: unknown };
    if (typeof body?.error === "string" && body.error) error = body.error;
  } catch {
    // no JSON body: the general text
  }
  return { status: context.status, error };
}

export async function callServer<T = unknown>(action: string, args: Record<string, unknown> = {}): Promise<T> {
  let client;
  try {
    client = await loadBackendClient();
  } catch {
    throw new ServerError(0, online() ? UNREACHABLE_TEXT : OFFLINE_TEXT);
  }
  if (!client) throw new ServerError(0, NO_CLIENT_TEXT);
  const { data: sessionData } = await client.auth.getSession();
  if (!sessionData.session) throw new ServerError(401, NO_SESSION_TEXT);
  let result: { data: unknown; error: unknown };
  try {
    result = await client.functions.invoke(SERVER_FUNCTION, { body: { action, ...args } });
  } catch (e) {
    result = { data: null, error: e };
  }
  if (!result.error) return result.data as T;
  const { status, error } = await errorBody((result.error as { context?: unknown }).context);
  throw new ServerError(status, error ?? (online() ? UNREACHABLE_TEXT : OFFLINE_TEXT));
}
