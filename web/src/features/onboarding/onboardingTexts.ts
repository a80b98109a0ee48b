// The onboarding's choices and its texts for each edition.

export const ACCENTS = [
  { name: "Salish", value: "#1F7A89" },
  { name: "Harbour", value: "#2F68B5" },
  { name: "Cedar", value: "#3E7C4F" },
  { name: "Twilight", value: "#5856C9" },
  { name: "Plum", value: "#8E4F86" },
  { name: "Graphite", value: "#4E5A61" },
] as const;

export const BACKUP_INTERVALS = [
  { hours: 1, label: "Every hour" },
  { hours: 6, label: "Every 6 hours" },
  { hours: 12, label: "Every 12 hours" },
  { hours: 24, label: "Once a day" },
] as const;

export const STEP_COUNT = 4;

export interface DataRow {
  title: string;
  /** Null: the data folder's path goes here. */
  text: string | null;
}

export const DATA_TEXTS = {
  desktop: {
    intro: "Quillbee stores everything in a database on this computer, separate from the app itself — updating or reinstalling never touches it.",
    rows: [
      { title: "Stored on this computer", text: null },
      {
        title: "Automatic backups",
        text: "A verified copy is made when you open the app, on a schedule, and before any update, restore or permanent delete. The newest automatic copies are kept; backups you make yourself are never removed.",
      },
      {
        title: "Restore and export",
        text: "Restore any backup from Settings › Data. Your current data is backed up first. You can also export to CSV or JSON at any time.",
      },
      {
        // The desktop has an optional account that syncs, and the AI tools run through that account:
        // no key of the user's is involved.
        title: "Nothing leaves this computer",
        text: "Nothing leaves this computer unless you sign in to sync. Optional AI study tools only send the material you choose.",
      },
    ] as DataRow[],
  },
  web: {
    intro: "Everything is saved on this device as you go, works offline, and syncs privately to your account so it’s on your iPhone, iPad and computer.",
    rows: [
      { title: "Private to you", text: "Only your account can read your data. It’s stored in your own locked folder, and nobody else who uses Quillbee can see it." },
      {
        title: "Backed up automatically",
        text: "Every sync keeps a complete copy; the 10 most recent can be restored from Settings › Data. If two devices change something at once, nothing is lost.",
      },
      { title: "Yours to take", text: "Download a full backup or export to JSON any time, or bring in data from the desktop app." },
    ] as DataRow[],
  },
};

export function welcomeLine(isDesktop: boolean): string {
  return `One calm place for your courses, deadlines, grades and study time — ${isDesktop ? "kept privately on this computer." : "private to your account, on all your devices."}`;
}

export function readyHeading(name: string): string {
  const trimmed = name.trim();
  return trimmed ? `Ready when you are, ${trimmed}` : "Ready when you are";
}
