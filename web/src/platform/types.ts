// Replies of the native commands, as the core sends them.

export interface AppInfo {
  version: string;
  schemaVersion: number;
  dataDir: string;
  dbPath: string;
  backupsDir: string;
  materialsDir: string;
  startupError: string | null;
}

export interface BackupState {
  lastSuccessAt: string | null;
  lastSuccessFile: string | null;
  lastFailureAt: string | null;
  lastError: string | null;
}

export interface BackupEntry {
  fileName: string;
  path: string;
  reason: string;
  createdAt: string;
  sizeBytes: number;
  automatic: boolean;
}

export interface BackupInfo {
  path: string;
  schemaVersion: number;
  sizeBytes: number;
  courses: number;
  assignments: number;
  studySessions: number;
  notes: number;
  createdAt: string | null;
}

export interface BackupOverview {
  state: BackupState;
  intervalHours: number;
  keep: number;
  backups: BackupEntry[];
  folder: string;
}

export interface ExportResult {
  [key: string]: unknown;
}

export interface PlayerStatus {
  state: "playing" | "paused" | "stopped" | "not-running" | "not-installed";
  track: string | null;
  artist: string | null;
  album: string | null;
  artworkUrl: string | null;
  durationMs: number | null;
  positionS: number | null;
  volume: number | null;
}

export interface GoogleOp {
  kind: "create" | "update" | "delete";
  key: string;
  eventId: string | null;
  body: unknown;
}

export interface GoogleOpResult {
  key: string;
  kind: string;
  eventId: string | null;
  error: string | null;
}
