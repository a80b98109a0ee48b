// The unsaved forms of the new-item editors, kept in the settings table under "draft.{name}".

import { getDatabase, type Statement } from "../data/db";
import { UPSERT_SETTING_SQL } from "./settings";

export type DraftName = "new-assignment" | "new-course";

export const DRAFT_RESTORED_TEXT = "Restored the draft you were working on.";

function draftKey(name: string): string {
  return `draft.${name}`;
}

/** Removes the stored draft inside another write (an add that also ends the draft). */
export function clearDraftStatement(name: DraftName | string): Statement {
  return { sql: "DELETE FROM settings WHERE key = ?1", params: [draftKey(name)] };
}

export async function loadDraft<T = unknown>(name: DraftName | string): Promise<T | null> {
  const rows = await getDatabase().select("SELECT value FROM settings WHERE key = ?1", [draftKey(name)]);
  const value = rows[0]?.value;
  if (typeof value !== "string") return null;
  try {
    return JSON.parse(value) as T;
  } catch {
    return null;
  }
}

export async function saveDraft(name: DraftName | string, value: unknown): Promise<void> {
  await getDatabase().execute(UPSERT_SETTING_SQL, [draftKey(name), JSON.stringify(value)]);
}

export async function clearDraft(name: DraftName | string): Promise<void> {
  await getDatabase().execute("DELETE FROM settings WHERE key = ?1", [draftKey(name)]);
}
