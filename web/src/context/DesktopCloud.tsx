// The desktop edition's account: links a signed-in user's engine over the native copy commands,
// asks for the first-link choice when both sides hold data, and keeps the page events that start a
// sync while the session lasts. It follows the client library's sign-in events as the web edition's
// gate does: a session that ends elsewhere (expired, revoked, signed out in another window) is
// disposed here too, and another account signing in is linked.

import type { SupabaseClient } from "@supabase/supabase-js";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  afterFirstCompletedRun,
  announceConflict,
  announceSignedOut,
  CLOUD_DATA_DELETED_TEXT,
  hasBackend,
  holdAccountData,
  loadBackendClient,
  CONNECTIONS_KEY,
  deleteCloudFiles,
  desktopDeviceSession,
  resumeAfterFailedDelete,
  endDeviceSession,
  forgetProviderTokens,
  invalidateAllTables,
  isOnline,
  messageOf,
  nativeVault,
  planLink,
  recordLinkedAccount,
  SERVER_NOT_TOLD,
  settleBeforeSignOut,
  settleOwedRevocationsWhenReachable,
  signInErrorText,
  UNSYNCED_DESKTOP,
  vaultBackend,
  VaultSync,
  watchSignedOutEdits,
  type CloudSession,
  type FirstLinkChoice,
  type SignOutResult,
  type SignedOutEdits,
  type Vault,
  type VaultBackend,
} from "../cloud";
import { invalidate } from "../data";
import { webStore, type KeyValueStore } from "../data/web/webStore";
import { CloudContext, DesktopAuthContext, type DesktopAuth, type PendingFirstLink } from "./cloud";

export const SYNC_EVERY_MS = 60_000;

export interface DesktopCloudProps {
  children?: ReactNode;
  /** For tests: the client, the vault, the store and the backend. */
  client?: SupabaseClient | null;
  vault?: Vault;
  store?: KeyValueStore;
  backend?: (uid: string, client: SupabaseClient) => VaultBackend;
}

export function DesktopCloud({ children, client: given, vault: givenVault, store: givenStore, backend: makeBackend }: DesktopCloudProps) {
  // The session and the revocations a sign-out leaves owed are the native side's, never the page's.
  const place = useMemo(() => desktopDeviceSession(), []);
  // The client library loads after the first screens; until then nobody is signed in on this page.
  const [client, setClient] = useState<SupabaseClient | null>(given ?? null);
  const available = given === undefined ? hasBackend() : given !== null;
  const [session, setSession] = useState<CloudSession | null>(null);
  const [pending, setPending] = useState<PendingFirstLink | null>(null);
  const cleanup = useRef<(() => void) | null>(null);

  const end = useCallback(() => {
    cleanup.current?.();
    cleanup.current = null;
  }, []);

  // While no engine tracks this computer's edits (signed out, or a link still under way), they are
  // marked unsynced for the account the database was last linked to.
  const signedOutEdits = useRef<SignedOutEdits | null>(null);
  const watchSignedOut = useCallback(() => {
    signedOutEdits.current ??= watchSignedOutEdits(givenVault ?? nativeVault(), givenStore ?? webStore);
  }, [givenVault, givenStore]);
  const unwatchSignedOut = useCallback(async () => {
    const watching = signedOutEdits.current;
    signedOutEdits.current = null;
    await watching?.stop();
  }, []);
  useEffect(() => {
    if (!available) return;
    watchSignedOut();
    return () => void unwatchSignedOut();
  }, [available, watchSignedOut, unwatchSignedOut]);

  // Counts the links begun: a link overtaken by a later one (or by unmounting) does nothing more.
  const attempts = useRef(0);
  // The account linked (or being linked) here, so that the library's sign-in event for the account
  // that was just linked by hand links nothing again.
  const linkedUser = useRef<string | null>(null);
  // Releases the hold on the account's data taken by the last link (see holdAccountData).
  const dataHold = useRef<(() => void) | null>(null);

  const link = useCallback(
    async (user: { id: string; email?: string | null }, client: SupabaseClient) => {
      const attempt = (attempts.current += 1);
      linkedUser.current = user.id;
      // Whatever ran for the account before is over, and its provider tokens are not this one's.
      end();
      watchSignedOut();
      forgetProviderTokens();
      // Until this account's data is in place, the database holds whatever the one before left.
      const releaseData = holdAccountData();
      dataHold.current = releaseData;
      setSession(null);
      setPending(null);
      const vault = givenVault ?? nativeVault();
      const store = givenStore ?? webStore;
      const backend = (makeBackend ?? vaultBackend)(user.id, client);

      // One engine per session, built only once the session begins: an engine waiting for the
      // first-link choice would otherwise already track changes and write the bookkeeping whose
      // presence means "linked", so the next start would skip the choice.
      const begin = async (first: { choice: FirstLinkChoice; version: number } | null) => {
        const engine = new VaultSync(
          vault,
          user.id,
          backend,
          // The copy is announced as in the web edition: the student hears where the edits went.
          {
            isOnline,
            onRemoteApplied: () => invalidateAllTables(vault),
            onConflictSaved: (key) => announceConflict(key),
            onCloudDataDeleted: () => void leaveDeletedAccount(),
          },
          { store },
        );
        // the engine tracks the edits from here; those made before it are in the stored bookkeeping
        await unwatchSignedOut();
        if (first) await engine.chooseOnFirstLink(first.choice, first.version);
        await recordLinkedAccount(store, user.id).catch(() => {});
        setPending(null);
        end();
        // A resume finds the account's own data here; a first link has it once its first run is done.
        const stopWaiting = first ? afterFirstCompletedRun(engine, releaseData) : (releaseData(), () => {});

        const work = () => {
          const onOnline = () => void engine.syncNow();
          const onVisible = () => {
            if (document.visibilityState === "visible") void engine.syncNow();
          };
          window.addEventListener("online", onOnline);
          document.addEventListener("visibilitychange", onVisible);
          const tick = window.setInterval(() => void engine.syncNow(), SYNC_EVERY_MS);
          cleanup.current = () => {
            stopWaiting();
            engine.stop();
            window.removeEventListener("online", onOnline);
            document.removeEventListener("visibilitychange", onVisible);
            window.clearInterval(tick);
            forgetProviderTokens();
            // runs of the mirror that waited for this account's data go on and find it gone
            releaseData();
          };
        };
        work();
        const leave = async (): Promise<SignOutResult> => {
          linkedUser.current = null;
          end();
          watchSignedOut();
          const told = await endDeviceSession(client.auth, place);
          setSession(null);
          invalidate(CONNECTIONS_KEY);
          return { notice: told ? null : SERVER_NOT_TOLD };
        };
        // Another device deleted the account's data: this computer signs out, keeping its data, and
        // the student decides whether signing in again puts it back.
        const leaveDeletedAccount = async () => {
          if (attempt !== attempts.current) return;
          await leave();
          announceSignedOut(CLOUD_DATA_DELETED_TEXT);
        };
        const cloud: CloudSession = {
          user: { id: user.id, email: user.email ?? "" },
          db: vault,
          engine,
          async signOut({ force = false } = {}) {
            const unsynced = await settleBeforeSignOut(engine, vault, false);
            if (unsynced && !force) throw new Error(UNSYNCED_DESKTOP);
            return leave();
          },
          async deleteCloudData() {
            end();
            try {
              await deleteCloudFiles(user.id, backend);
            } catch (e) {
              work();
              throw await resumeAfterFailedDelete(engine, e);
            }
            // a later sign-in finds the account empty because of this very deletion
            await engine.forgetAccountVersion().catch(() => {});
            await leave();
          },
          async dispose() {
            end();
          },
        };
        setSession(cloud);
        // the connection rows asked while signed out; with a session they have an answer
        invalidate(CONNECTIONS_KEY);
        try {
          await engine.start();
        } catch {
          // the status shows what the first run met
        }
      };

      const plan = await planLink({ uid: user.id, vault, backend, store, isOnline });
      if (attempt !== attempts.current) return;
      if (plan.kind === "choose") {
        const remote = plan.remote;
        setPending({ remote, choose: (choice) => begin({ choice, version: remote.version }) });
        return;
      }
      // A first link starts from fresh bookkeeping: any this account left here earlier describes
      // data that another account's has replaced since.
      await begin(plan.firstLink ? { choice: "account", version: 0 } : null);
    },
    [givenVault, givenStore, makeBackend, place, end, watchSignedOut, unwatchSignedOut],
  );

  useEffect(() => {
    if (given !== undefined || !available) return;
    let live = true;
    loadBackendClient().then(
      (loaded) => {
        if (live) setClient(loaded);
      },
      () => {
        // the library could not load: the account stays unavailable until the next start
      },
    );
    return () => {
      live = false;
    };
  }, [given, available]);

  // The session ended without this page's sign-out (it expired, was revoked, or ended in another
  // window): everything it started stops, a link under way or a waiting choice is dropped.
  const signedOut = useCallback(() => {
    attempts.current += 1;
    linkedUser.current = null;
    end();
    watchSignedOut();
    forgetProviderTokens();
    dataHold.current?.();
    dataHold.current = null;
    setSession(null);
    setPending(null);
    invalidate(CONNECTIONS_KEY);
  }, [end, watchSignedOut]);

  useEffect(() => {
    if (!client) return;
    let live = true;
    let retry: (() => void) | null = null;
    const follow = (user: { id: string; email?: string | null }) => {
      if (!live || user.id === linkedUser.current) return;
      link(user, client).catch(() => {
        // the account could not be read for a first link: nothing started, try again once online
        if (!live) return;
        linkedUser.current = null;
        if (retry) window.removeEventListener("online", retry);
        retry = () => {
          retry = null;
          linkStored();
        };
        window.addEventListener("online", retry, { once: true });
      });
    };
    const linkStored = () =>
      void client.auth.getSession().then(({ data }) => {
        if (data.session?.user) follow(data.session.user);
      });
    linkStored();
    const { data: events } = client.auth.onAuthStateChange((event, changed) => {
      if (!live) return;
      // The library's callbacks must not await its own calls: the work is deferred.
      setTimeout(() => {
        if (!live) return;
        if (event === "SIGNED_OUT") signedOut();
        else if (event === "SIGNED_IN" && changed?.user) follow(changed.user);
      }, 0);
    });
    return () => {
      live = false;
      attempts.current += 1;
      events.subscription.unsubscribe();
      if (retry) window.removeEventListener("online", retry);
      end();
      forgetProviderTokens();
      dataHold.current?.();
      dataHold.current = null;
      linkedUser.current = null;
    };
  }, [client, link, end, signedOut]);

  // A sign-out that could not reach the server owes it a revocation: sent now and once back online.
  useEffect(
    () => (available ? settleOwedRevocationsWhenReachable(window, { record: place.owed }) : undefined),
    [available, place],
  );

  const signIn = useCallback(
    async (email: string, password: string) => {
      const signInClient = client ?? (available ? await loadBackendClient() : null);
      if (!signInClient) throw new Error("Sync isn’t set up in this build");
      const { data, error } = await signInClient.auth.signInWithPassword({ email: email.trim(), password });
      if (error) throw new Error(signInErrorText(messageOf(error)));
      if (!data.user) return;
      try {
        await link(data.user, signInClient);
      } catch (e) {
        // nothing was linked: the library must not keep a session the screens don't show
        await endDeviceSession(signInClient.auth, place);
        throw e;
      }
    },
    [client, available, link, place],
  );

  const auth = useMemo<DesktopAuth>(() => ({ available, pending, signIn }), [available, pending, signIn]);

  return (
    <DesktopAuthContext.Provider value={auth}>
      <CloudContext.Provider value={session}>{children}</CloudContext.Provider>
    </DesktopAuthContext.Provider>
  );
}
