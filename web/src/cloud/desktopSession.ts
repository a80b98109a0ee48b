// Where the desktop edition's backend client keeps its session (the access and refresh token): in
// the keyring, through the native side, for the data folder the program runs on. The page's own
// storage would not do: the headless shell's page lives on a loopback port that another program can
// serve once the shell has stopped, and the browser hands that program everything the origin kept.
// The web edition, with no native side, keeps its session in local storage as before.
//
// The session is read from the native side once per page and then answered from the page's memory:
// the client library reads it before every call, and each native read starts the keyring's tool.
// Only one program runs on a data folder at a time, so no other writer can change it meanwhile.

import type { SupportedStorage } from "@supabase/supabase-js";
import { safeLocalStorage } from "../lib/browserStorage";
import { invoke } from "../platform";

type Call = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** Announced on the window when the keyring could not take the session. */
export const SESSION_IN_MEMORY_EVENT = "quillbee:session-in-memory";

export const SESSION_IN_MEMORY_TEXT =
  "This computer’s keyring couldn’t be reached, so you stay signed in only until Quillbee closes.";

export interface DesktopSessionDeps {
  /** The client library's key for its session. */
  sessionKey: string;
  call?: Call;
  /** The page's local storage, where sessions of earlier versions are found and moved away from. */
  legacy?: Pick<Storage, "getItem" | "removeItem"> | null;
  /** Told once per page when the native side could keep the session in its memory only. */
  onMemoryOnly?: () => void;
}

function readLegacy(legacy: DesktopSessionDeps["legacy"], key: string): string | null {
  try {
    return legacy?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function removeLegacy(legacy: DesktopSessionDeps["legacy"], key: string): void {
  try {
    legacy?.removeItem(key);
  } catch {
    // storage that cannot be touched holds nothing to move
  }
}

/**
 * The client library's storage on the desktop. Its session key goes to the native commands; the
 * library's other keys (a sign-in flow's short-lived state, none of it a session) stay in the page's
 * memory.
 */
export function desktopSessionStorage(deps: DesktopSessionDeps): SupportedStorage {
  const { sessionKey } = deps;
  const call = deps.call ?? (invoke as Call);
  const legacy = deps.legacy === undefined ? safeLocalStorage() : deps.legacy;
  const announce = once(deps.onMemoryOnly ?? announceMemoryOnly);
  const others = new Map<string, string>();
  // undefined: not read from the native side yet
  let session: string | null | undefined;
  let reading: Promise<string | null> | null = null;

  const noteKept = (reply: { kept?: unknown } | null) => {
    if (reply?.kept === "memory") announce();
  };

  // A session an earlier version left in local storage moves to the keyring once and leaves the
  // page's storage; should the move fail, it stays where it was and is tried again next time.
  const readNative = async (): Promise<string | null> => {
    const stored = await call<string | null>("account_session_load");
    const old = readLegacy(legacy, sessionKey);
    if (old === null) return stored;
    if (stored !== null) {
      removeLegacy(legacy, sessionKey);
      return stored;
    }
    try {
      noteKept(await call<{ kept?: unknown }>("account_session_save", { session: old }));
      removeLegacy(legacy, sessionKey);
    } catch {
      // kept where it was
    }
    return old;
  };

  return {
    async getItem(key) {
      if (key !== sessionKey) return others.get(key) ?? null;
      if (session !== undefined) return session;
      reading ??= readNative().then(
        (value) => {
          // a save or a removal while the read was under way is the newer word
          if (session === undefined) session = value;
          return session;
        },
        () => {
          reading = null;
          return null;
        },
      );
      return reading;
    },
    async setItem(key, value) {
      if (key !== sessionKey) {
        others.set(key, value);
        return;
      }
      session = value;
      noteKept(await call<{ kept?: unknown }>("account_session_save", { session: value }));
    },
    async removeItem(key) {
      if (key !== sessionKey) {
        others.delete(key);
        return;
      }
      session = null;
      removeLegacy(legacy, sessionKey);
      try {
        await call<null>("account_session_clear");
      } catch {
        // The native side answers no session for this run whatever the keyring said; the sign-out
        // goes on rather than leaving the student signed in on screen.
      }
    },
  };
}

function once(fn: () => void): () => void {
  let done = false;
  return () => {
    if (done) return;
    done = true;
    fn();
  };
}

let keptInMemory = false;

/** Whether this page's session could be kept in the program's memory only (screens mounted later ask). */
export function sessionKeptInMemory(): boolean {
  return keptInMemory;
}

function announceMemoryOnly(): void {
  keptInMemory = true;
  if (typeof window !== "undefined") window.dispatchEvent(new Event(SESSION_IN_MEMORY_EVENT));
}
