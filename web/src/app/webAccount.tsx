// The web edition behind its sign-in gate. The browser database comes from the web edition's
// storage (`configureWebCloud`); until that is installed, a signed-in user gets an in-memory
// database that keeps nothing across page loads and never uploads.

import type { SupabaseClient } from "@supabase/supabase-js";
import type { ReactNode } from "react";
import {
  createMemoryStore,
  startWebCloud,
  webStorageParts,
  webStore,
  type CloudUser,
  type WebStorageParts,
  type WebVault,
} from "../cloud";
import { AuthGate } from "../features/account";

export const PREVIEW_ONLY = "This preview keeps data in memory only.";

async function previewParts(): Promise<WebStorageParts> {
  const { createMemoryDatabase } = await import("../data/memoryDatabase");
  return {
    openWebDatabase: async () => {
      const adapter = await createMemoryDatabase();
      const vault: WebVault = {
        ...adapter,
        kind: "web",
        exportBytes: async () => {
          throw new Error(PREVIEW_ONLY);
        },
        replace: async () => {
          throw new Error(PREVIEW_ONLY);
        },
        flush: async () => {},
        onChange: () => () => {},
      };
      return vault;
    },
    inspectDatabaseBytes: async () => ({ ok: false, reason: PREVIEW_ONLY }),
    clearLocalUserData: async () => {},
  };
}

export function WebAccount({ client, children }: { client: SupabaseClient; children?: ReactNode }) {
  const open = async (user: CloudUser) => {
    const parts = webStorageParts() ?? (await previewParts());
    // without the web edition's store the preview keeps its bookkeeping in memory too
    const store = webStorageParts() ? webStore() : createMemoryStore();
    return startWebCloud(user, { ...parts, client, store });
  };
  return (
    <AuthGate client={client} open={open}>
      {children}
    </AuthGate>
  );
}
