// Types of the Spotify Web API stand-in for the interface's tests, which import it from TypeScript.
import type { IncomingMessage, ServerResponse } from "node:http";

export interface SpotifyFault {
  status: number;
  message: string;
  reason?: string;
}

export type SpotifyFaultName = "unauthorized" | "scope" | "premium" | "forbidden" | "noDevice" | "notFound" | "unavailable";

export interface SpotifyLogEntry {
  method: string;
  path: string;
  query: string;
  /** e.g. "player.play", "playlists.list" */
  route: string;
  status: number;
  body: unknown;
  at: number;
}

export interface SpotifyDevice {
  id: string;
  name: string;
  type: string;
  is_restricted: boolean;
}

export interface SpotifyStandinPlaylist {
  uri: string;
  name: string;
  images?: { url: string }[];
  tracks?: number;
  owner?: string | null;
}

export interface SpotifyStandinState {
  premium: boolean;
  devices: SpotifyDevice[];
  activeDevice: string | null;
  volume: number;
  context: string | null;
  queue: { id: string; name: string; artists: string[]; album: string; duration_ms: number }[];
  index: number;
  playing: boolean;
  progressMs: number;
  playlists: SpotifyStandinPlaylist[];
}

export interface SpotifyWebService {
  name: "spotify-web";
  handle(req: IncomingMessage, res: ServerResponse, url: URL | string, body?: Buffer | string | object): Promise<boolean>;
  log: SpotifyLogEntry[];
  faults: {
    add(route: string, fault: SpotifyFaultName | SpotifyFault, times?: number): void;
    pending(): Record<string, number>;
    clear(): void;
    kinds: string[];
  };
  readonly state: SpotifyStandinState;
  setState(patch: Partial<SpotifyStandinState>): void;
  reset(): void;
}

export function createSpotifyWebService(options?: {
  acceptToken?: (bearer: string) => boolean | Promise<boolean>;
  pageSize?: number;
}): SpotifyWebService;
