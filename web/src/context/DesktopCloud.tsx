// The desktop edition's account: links a signed-in user's engine over the native copy commands,
// asks for the first-link choice when both sides hold data, and keeps the page events that start a
// sync while the session lasts.

import type { SupabaseClient } from "@supabase/supabase-js";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  hasBackend,
  loadBackendClient,
  CONNECTIONS_KEY,
  deleteCloudFiles,
  invalidateAllTables,
  isOnline,
  messageOf,
  nativeVault,
  settleBeforeSignOut,
  signInErrorText,
  UNSYNCED_DESKTOP,
  vaultBackend,
  VaultSync,
  type CloudSession,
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

  const link = useCallback(
    async (user: { id: string; email?: string | null }, client: SupabaseClient) => {
      const vault = givenVault ?? nativeVault();
      const store = givenStore ?? webStore;
      const backend = (makeBackend ?? vaultBackend)(user.id, client);
      const engine = new VaultSync(
        vault,
        user.id,
        backend,
        { isOnline, onRemoteApplied: () => invalidateAllTables(vault) },
        { store },
      );

      const begin = async () => {
        setPending(null);
        end();
        const onOnline = () => void engine.syncNow();
        const onVisible = () => {
          if (document.visibilityState === "visible") void engine.syncNow();
        };
        window.addEventListener("online", onOnline);
        document.addEventListener("visibilitychange", onVisible);
        const tick = window.setInterval(() => void engine.syncNow(), SYNC_EVERY_MS);
        cleanup.current = () => {
          engine.stop();
          window.removeEventListener("online", onOnline);
          document.removeEventListener("visibilitychange", onVisible);
          window.clearInterval(tick);
        };
        const cloud: CloudSession = {
          user: { id: user.id, email: user.email ?? "" },
          db: vault,
          engine,
          async signOut({ force = false } = {}) {
            const unsynced = await settleBeforeSignOut(engine, vault, false);
            if (unsynced && !force) throw new Error(UNSYNCED_DESKTOP);
            end();
            await client.auth.signOut();
            setSession(null);
            invalidate(CONNECTIONS_KEY);
          },
          async deleteCloudData() {
            end();
            await deleteCloudFiles(user.id, backend);
            await client.auth.signOut();
            setSession(null);
            invalidate(CONNECTIONS_KEY);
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

      let linked: boolean;
      try {
        linked = await engine.isLinked();
      } catch {
        linked = false;
      }
      if (!linked) {
        let row = null;
        try {
          row = await backend.readVault();
        } catch {
          // unreadable now: the first run decides, as for an empty account
        }
        if (row && row.version > 0 && (await engine.hasContent().catch(() => false))) {
          const remote = row;
          setPending({
            remote,
            choose: async (choice) => {
              await engine.chooseOnFirstLink(choice, remote.version);
              await begin();
            },
          });
          return;
        }
      }
      await begin();
    },
    [givenVault, givenStore, makeBackend, end],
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

  useEffect(() => {
    if (!client) return;
    let live = true;
    void client.auth.getSession().then(({ data }) => {
      const user = data.session?.user;
      if (live && user) void link(user, client);
    });
    return () => {
      live = false;
      end();
    };
  }, [client, link, end]);

  const signIn = useCallback(
    async (email: string, password: string) => {
      const signInClient = client ?? (available ? await loadBackendClient() : null);
      if (!signInClient) throw new Error("Sync isn’t set up in this build");
      const { data, error } = await signInClient.auth.signInWithPassword({ email: email.trim(), password });
      if (error) throw new Error(signInErrorText(messageOf(error)));
      if (data.user) await link(data.user, signInClient);
    },
    [client, available, link],
  );

  const auth = useMemo<DesktopAuth>(() => ({ available, pending, signIn }), [available, pending, signIn]);

  return (
    <DesktopAuthContext.Provider value={auth}>
      <CloudContext.Provider value={session}>{children}</CloudContext.Provider>
    </DesktopAuthContext.Provider>
  );
}
