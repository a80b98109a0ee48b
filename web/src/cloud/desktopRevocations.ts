// Where the desktop keeps the revocations it owes (the refresh tokens of sessions a sign-out could not
// end on the server): through the native side, in the keyring item beside the session for the data
// folder, never in the page's own storage. Each of those tokens still opens the account, and the
// headless shell's page origin can be served later by another program, which the browser would hand
// everything the origin kept (see desktopSession).
//
// The record is read from the native side each time (it is needed at a sign-out, at the start and
// when the browser comes back online), and its edits run one after another, each reading the record
// as the one before left it.

import { safeLocalStorage } from "../lib/browserStorage";
import { invoke } from "../platform";
import { formatOwedRevocations, OWED_REVOCATIONS_KEY, parseOwedRevocations, type OwedRevocations } from "./revocation";

type Call = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** The native side's item for the record, beside the session's. */
const ITEM = { item: "revocations-owed" };

export interface DesktopRevocationsDeps {
  call?: Call;
  /** The page's local storage, where an earlier version kept the record. */
  legacy?: Pick<Storage, "getItem" | "removeItem"> | null;
}

/** The same tokens in the same order. */
function same(a: string[], b: string[]): boolean {
  return a.length === b.length && a.every((t, i) => t === b[i]);
}

export function nativeOwedRevocations(deps: DesktopRevocationsDeps = {}): OwedRevocations {
  const call = deps.call ?? (invoke as Call);
  const legacy = deps.legacy === undefined ? safeLocalStorage() : deps.legacy;

  const save = async (tokens: string[]) => {
    const text = formatOwedRevocations(tokens);
    if (text === null) await call<null>("account_session_clear", ITEM);
    else await call<unknown>("account_session_save", { ...ITEM, session: text });
  };

  // A record an earlier version left in local storage joins the native one (its tokens are the
  // older) and then leaves the page's storage; should that fail, it stays and is tried again.
  const read = async (): Promise<string[]> => {
    const stored = parseOwedRevocations(await call<string | null>("account_session_load", ITEM));
    let old: string | null = null;
    try {
      old = legacy?.getItem(OWED_REVOCATIONS_KEY) ?? null;
    } catch {
      // storage that cannot be read holds nothing to move
    }
    if (old === null) return stored;
    const moved = parseOwedRevocations(old);
    const tokens = [...moved.filter((t) => !stored.includes(t)), ...stored];
    if (!same(tokens, stored)) await save(tokens);
    try {
      legacy?.removeItem(OWED_REVOCATIONS_KEY);
    } catch {
      // left where it was; the next read moves nothing twice
    }
    return tokens;
  };

  let queue: Promise<unknown> = Promise.resolve();
  const inTurn = <T,>(step: () => Promise<T>): Promise<T> => {
    const run = queue.then(step, step);
    queue = run.catch(() => {});
    return run;
  };

  return {
    list: () => inTurn(read),
    update: (edit) =>
      inTurn(async () => {
        const tokens = await read();
        const next = edit(tokens);
        if (!same(next, tokens)) await save(next);
      }),
  };
}

let shared: OwedRevocations | undefined;

/** The page's one record of the desktop's owed revocations, so that all its edits take turns. */
export function desktopOwedRevocations(): OwedRevocations {
  shared ??= nativeOwedRevocations();
  return shared;
}
