// The web edition behind its sign-in gate: once someone signs in, their browser database opens and
// the sync starts over it (`startWebCloud` with this edition's storage, loaded on first sign-in so
// that the desktop's screens never carry the in-page database).

import type { SupabaseClient } from "@supabase/supabase-js";
import { useCallback, useEffect, type ReactNode } from "react";
import { settleOwedRevocationsWhenReachable, startWebCloud, type CloudUser } from "../cloud";
import { AuthGate } from "../features/account";
import { InstallBanner } from "./web/InstallBanner";

export function WebAccount({ client, children }: { client: SupabaseClient; children?: ReactNode }) {
  const open = useCallback(
    async (user: CloudUser) => {
      const { webCloudParts } = await import("./web/startWebEdition");
      return startWebCloud(user, webCloudParts(client));
    },
    [client],
  );
  // A sign-out that could not reach the server owes it a revocation: sent at the start and once back online.
  useEffect(() => settleOwedRevocationsWhenReachable(window), []);
  return (
    <AuthGate client={client} open={open} banner={<InstallBanner />}>
      {children}
    </AuthGate>
  );
}
