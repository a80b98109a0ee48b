// The browser's own data in a build without an account. Start-up's first script holds this, so that
// the database worker starts reading the stored file at once, while the page loads the rest.

import { databaseWorker, type WorkerDatabase } from "../../data/web/workerDatabase";
import { LOCAL_DATABASE_KEY } from "./localKeys";

export { LOCAL_DATABASE_KEY, LOCAL_USER_ID } from "./localKeys";

/**
 * Opens the local user's database in the database worker; null without module workers. It answers
 * before the copy of an older file is stored, so that the application starts while the copy is
 * written: its `copied` tells how the copy went, and no save runs before the copy has landed.
 */
export function startLocalOpening(): Promise<WorkerDatabase> | null {
  const opening = databaseWorker(LOCAL_DATABASE_KEY)?.open(LOCAL_DATABASE_KEY, { beforeCopy: true }) ?? null;
  // Its failure is answered where the opening is awaited.
  opening?.catch(() => undefined);
  return opening;
}
