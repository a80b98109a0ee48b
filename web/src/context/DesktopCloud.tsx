// The desktop edition's account: links a signed-in user's engine over the native copy commands,
// asks for the first-link choice when both sides hold data, and keeps the page events that start a
// sync while the session lasts.

import type { SupabaseClient } from "@supabase/supabase-js";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  backendClient,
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
  webStore,
  type CloudSession,
  type KvStore,
  type Vault,
  type VaultBackend,
} from "../cloud";
import { invalidate } from "../data";
import { CloudContext, DesktopAuthContext, type DesktopAuth, type PendingFirstLink } from "./cloud";

export const SYNC_EVERY_MS = 60_000;

export interface DesktopCloudProps {
  children?: ReactNode;
  /** For tests: the client, the vault, the store and the backend. */
  client?: SupabaseClient | null;
  vault?: Vault;
  store?: KvStore;
  backend?: (uid: string, client: SupabaseClient) => VaultBackend;
}

export function DesktopCloud({ children, client: given, vault: givenVault, store: givenStore, backend: makeBackend }: DesktopCloudProps) {
  const client = given === undefined ? backendClient() : given;
  const [session, setSession] = useState<CloudSession | null>(null);
  const [pending, setPending] = useState<PendingFirstLink | null>(null);
  const cleanup = useRef<(() => void) | null>(null);

  const end = useCallback(() => {
    cleanup.current?.();
    cleanup.current = null;
  }, []);

  const link = useCallback(
    async (user: { id: string; email?: string | null }) => {
      if (!client) return;
      const vault = givenVault ?? nativeVault();
      const store = givenStore ?? webStore();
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
    [client, givenVault, givenStore, makeBackend, end],
  );

  useEffect(() => {
    if (!client) return;
    let live = true;
    void client.auth.getSession().then(({ data }) => {
      const user = data.session?.user;
      if (live && user) void link(user);
    });
    return () => {
      live = false;
      end();
    };
  }, [client, link, end]);

  const signIn = useCallback(
    async (email: string, password: string) => {
      if (!client) throw new Error("Sync isn’t set up in this build");
      const { data, error } = await client.auth.signInWithPassword({ email: email.trim(), password });
      if (error) throw new Error(signInErrorText(messageOf(error)));
      if (data.user) await link(data.user);
    },
    [client, link],
  );

  const auth = useMemo<DesktopAuth>(() => ({ available: client !== null, pending, signIn }), [client, pending, signIn]);

  return (
    <DesktopAuthContext.Provider value={auth}>
      <CloudContext.Provider value={session}>{children}</CloudContext.Provider>
    </DesktopAuthContext.Provider>
  );
}
