// Invoking native commands. The same contract runs over two transports: inside the desktop window the
// page talks to the command-channel scheme, in the headless shell to the local HTTP server that served
// it. Either way a command is one POST; its failure is a single text, with which the promise rejects.

import { failureText } from "./failureText";
import { shellSession } from "./shellSession";

/** A command's arguments: a JSON object, or raw bytes for the commands that take a file's contents. */
export type CommandArgs = Record<string, unknown> | ArrayBuffer | Uint8Array;

export type ShellTransport = "window" | "headless";

/** The page's protocol inside the desktop window (its asset scheme). */
export const WINDOW_PROTOCOL = "quillbee:";
/** Base of the command-channel scheme of the desktop window. */
export const WINDOW_CHANNEL = "ipc://localhost/";
/** Path prefix of the headless shell's command endpoint, on the page's own origin. */
export const HEADLESS_CHANNEL = "/ipc/";
/** Carries the page's session secret (or a script's own token) to the headless shell. */
export const TOKEN_HEADER = "X-Quillbee-Token";

export function shellTransport(protocol: string): ShellTransport {
  return protocol === WINDOW_PROTOCOL ? "window" : "headless";
}

export interface ChannelOptions {
  transport: ShellTransport;
  /** The headless shell's credential, or a promise of it while the page's code is being traded. */
  token: string | null | Promise<string | null>;
  fetch: typeof fetch;
}

export interface CommandRequest {
  url: string;
  init: RequestInit;
}

function isBytes(args: CommandArgs): args is ArrayBuffer | Uint8Array {
  return args instanceof ArrayBuffer || args instanceof Uint8Array;
}

export function commandRequest(
  cmd: string,
  args: CommandArgs,
  transport: ShellTransport,
  token: string | null,
): CommandRequest {
  const name = encodeURIComponent(cmd);
  const url = transport === "window" ? WINDOW_CHANNEL + name : HEADLESS_CHANNEL + name;
  const headers: Record<string, string> = {};
  let body: BodyInit;
  if (isBytes(args)) {
    headers["Content-Type"] = "application/octet-stream";
    body = args as BodyInit;
  } else {
    headers["Content-Type"] = "application/json";
    body = JSON.stringify(args);
  }
  if (transport === "headless" && token) headers[TOKEN_HEADER] = token;
  return { url, init: { method: "POST", headers, body } };
}

/** A reply's value: JSON (null for an empty body) or, for byte replies, a byte array. */
export async function readReply(response: Response): Promise<unknown> {
  if (!response.ok) throw failureText(await response.text(), response);
  const type = response.headers.get("Content-Type") ?? "";
  if (type.toLowerCase().startsWith("application/octet-stream")) {
    return new Uint8Array(await response.arrayBuffer());
  }
  const text = await response.text();
  return text === "" ? null : JSON.parse(text);
}

function asText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export type Invoke = <T = unknown>(cmd: string, args?: CommandArgs) => Promise<T>;

/**
 * Commands whose request must outlive the page: a database write sent while the page goes (its
 * pagehide flush, a reload) still has to reach the shell. Browsers cancel ordinary fetches of a page
 * that unloads; a keepalive fetch is carried to the end.
 */
export const OUTLIVES_PAGE: ReadonlySet<string> = new Set(["db_execute", "db_transaction"]);

/**
 * Browsers refuse a keepalive fetch once the bodies of those still in flight would pass 64 KiB
 * together; a write that does not fit is sent as an ordinary fetch rather than refused.
 */
export const KEEPALIVE_BUDGET_BYTES = 64 * 1024;

function bodyBytes(body: BodyInit | null | undefined): number {
  if (typeof body === "string") return new TextEncoder().encode(body).length;
  if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body.byteLength;
  return Number.POSITIVE_INFINITY;
}

/** An invoke bound to a channel; the options are read at the first call, so pages can load it early. */
export function createInvoke(options: () => ChannelOptions): Invoke {
  let channel: ChannelOptions | null = null;
  let keepaliveBytes = 0;
  return async <T,>(cmd: string, args: CommandArgs = {}): Promise<T> => {
    channel ??= options();
    let token: string | null;
    try {
      // A token in hand is used at once, so a command goes out in the same turn as its call.
      token = channel.token instanceof Promise ? await channel.token : channel.token;
    } catch (error) {
      throw asText(error);
    }
    const { url, init } = commandRequest(cmd, args, channel.transport, token);
    // Only the headless shell's pages unload under a pending write; the window keeps its page
    // until the program has let it finish its saves.
    let reserved = 0;
    if (channel.transport === "headless" && OUTLIVES_PAGE.has(cmd)) {
      const size = bodyBytes(init.body);
      if (keepaliveBytes + size <= KEEPALIVE_BUDGET_BYTES) {
        reserved = size;
        keepaliveBytes += size;
        init.keepalive = true;
      }
    }
    try {
      return (await readReply(await channel.fetch(url, init))) as T;
    } catch (error) {
      throw asText(error);
    } finally {
      keepaliveBytes -= reserved;
    }
  };
}

export function pageChannel(): ChannelOptions {
  const transport = shellTransport(location.protocol);
  return {
    transport,
    token: transport === "headless" ? shellSession().ready() : null,
    fetch: (input, init) => fetch(input, init),
  };
}

/** Runs a native command of the shell that hosts this page. Rejects with the command's failure text. */
export const invoke: Invoke = createInvoke(pageChannel);

/** Base of the file-preview scheme of the desktop window. */
export const WINDOW_PREVIEW = "quillbee-file://localhost";
/** Path prefix under which the headless shell serves stored materials. */
export const HEADLESS_PREVIEW = "/preview";

/** An absolute file path as a URL path: each segment percent-encoded, the separators kept. */
export function encodeFilePath(path: string): string {
  const absolute = path.startsWith("/") ? path : `/${path}`;
  return absolute.split("/").map(encodeURIComponent).join("/");
}

/**
 * The address under which the page may load a stored material (in images and frames). The shell
 * serves only files inside the Materials folder; anything else answers "Not found".
 */
export function previewUrl(path: string, transport: ShellTransport, token: string | null): string {
  if (transport === "window") return WINDOW_PREVIEW + encodeFilePath(path);
  const query = token ? `?token=${encodeURIComponent(token)}` : "";
  return HEADLESS_PREVIEW + encodeFilePath(path) + query;
}

/** The preview address of a file path for the shell that hosts this page. */
export function assetUrl(path: string): string {
  const transport = shellTransport(location.protocol);
  // Previews show only after the page's first commands, by which time its code is traded.
  return previewUrl(path, transport, transport === "headless" ? shellSession().current() : null);
}
