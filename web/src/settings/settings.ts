import { getDatabase } from "../data/db";
import { invalidate } from "../data/versions";
import { defaultSettings, isSection, type AppSettings, type SettingsSection } from "./defaults";

export interface SettingsRow {
  key: string;
  value: string;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/**
 * The complete settings from the stored rows: each section row that parses as a JSON object is laid
 * over that section's defaults one level deep; every other row is ignored.
 */
export function mergeSettings(rows: readonly SettingsRow[]): AppSettings {
  const settings = defaultSettings();
  const target = settings as unknown as Record<string, Record<string, unknown>>;
  for (const row of rows) {
    if (!isSection(row.key)) continue;
    let parsed: unknown;
    try {
      parsed = JSON.parse(row.value);
    } catch {
      continue;
    }
    if (!isPlainObject(parsed)) continue;
    target[row.key] = { ...target[row.key], ...parsed };
  }
  return settings;
}

export async function loadSettings(): Promise<AppSettings> {
  const rows = await getDatabase().select("SELECT key, value FROM settings");
  return mergeSettings(rows as unknown as SettingsRow[]);
}

/** The one upsert of a settings row, shared by sections and drafts. */
export const UPSERT_SETTING_SQL =
  "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%SZ','now')) " +
  "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";

/** Writes a whole section; every screen then re-reads the settings. */
export async function saveSection<S extends SettingsSection>(section: S, value: AppSettings[S]): Promise<void> {
  await getDatabase().execute(UPSERT_SETTING_SQL, [section, JSON.stringify(value)]);
  invalidate("settings");
}
