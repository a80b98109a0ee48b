// The sections of the Settings page, in navigation order. A section whose screen is not part of a
// build is listed but not offered, so that a route naming one opens General instead of an empty page.

export type SettingsPageSection =
  | "account"
  | "general"
  | "appearance"
  | "music"
  | "calendar"
  | "notifications"
  | "data"
  | "ai"
  | "trash"
  | "about";

export interface SectionEntry {
  id: SettingsPageSection;
  label: string;
  /** Whether this build has the section's screen. */
  built: boolean;
}

export const SETTINGS_PAGE_SECTIONS: readonly SectionEntry[] = [
  { id: "account", label: "Account & sync", built: true },
  { id: "general", label: "General", built: true },
  { id: "appearance", label: "Appearance", built: true },
  { id: "music", label: "Music", built: true },
  { id: "calendar", label: "Calendar sync", built: true },
  { id: "notifications", label: "Notifications", built: true },
  { id: "data", label: "Data & backups", built: true },
  { id: "ai", label: "AI study tools", built: true },
  { id: "trash", label: "Recently deleted", built: true },
  { id: "about", label: "About", built: true },
];

export const DEFAULT_PAGE_SECTION: SettingsPageSection = "general";

/** The sections the navigation shows. */
export function shownSections(): SectionEntry[] {
  return SETTINGS_PAGE_SECTIONS.filter((s) => s.built);
}

/** The section a route opens: the one it names when this build shows it, else General. */
export function sectionFor(requested: string | null | undefined): SettingsPageSection {
  const found = SETTINGS_PAGE_SECTIONS.find((s) => s.id === requested);
  return found && found.built ? found.id : DEFAULT_PAGE_SECTION;
}
