// The account as the screens see it: the signed-in session (null while signed out), its sync
// status, and on the desktop the sign-in state that `DesktopCloud` keeps.

import { createContext, useContext, useEffect, useState } from "react";
import type { CloudSession, FirstLinkChoice, SyncStatus, VaultRow } from "../cloud";

export const CloudContext = createContext<CloudSession | null>(null);

export function useCloud(): CloudSession | null {
  return useContext(CloudContext);
}

export function useSyncStatus(): SyncStatus | null {
  const session = useCloud();
  const [status, setStatus] = useState<SyncStatus | null>(null);
  useEffect(() => {
    if (!session) {
      setStatus(null);
      return;
    }
    return session.engine.subscribe(setStatus);
  }, [session]);
  return session ? status : null;
}

export interface PendingFirstLink {
  remote: VaultRow;
  choose(choice: FirstLinkChoice): Promise<void>;
}

export interface DesktopAuth {
  /** Whether this build has a backend client. */
  available: boolean;
  pending: PendingFirstLink | null;
  signIn(email: string, password: string): Promise<void>;
}

export const DesktopAuthContext = createContext<DesktopAuth | null>(null);

const NO_DESKTOP_AUTH: DesktopAuth = {
  available: false,
  pending: null,
  signIn: async () => {
    throw new Error("Sync isn’t set up in this build");
  },
};

export function useDesktopAuth(): DesktopAuth {
  return useContext(DesktopAuthContext) ?? NO_DESKTOP_AUTH;
}
