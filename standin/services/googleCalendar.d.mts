// Types of the Google Calendar stand-in for the interface's tests, which import it from TypeScript.
import type { IncomingMessage, ServerResponse } from "node:http";

export interface GoogleFault {
  status: number;
  reason: string;
  message: string;
}

export type GoogleFaultName =
  | "unavailable"
  | "unauthorized"
  | "rateLimit"
  | "userRateLimit"
  | "tooMany"
  | "forbidden"
  | "notFound"
  | "gone"
  | "conflict"
  | "notUsed";

export interface GoogleLogEntry {
  method: string;
  /** Path after /calendar/v3 */
  path: string;
  query: string;
  /** Google's method name, e.g. "events.update" */
  route: string;
  status: number;
  body: unknown;
  at: number;
}

export interface GoogleStandinState {
  calendars: Map<string, { id: string; summary: string; description: string; timeZone: string }>;
  calendarList: Map<string, { id: string; summary: string; description: string; backgroundColor?: string; foregroundColor?: string; accessRole: string }>;
  events: Map<string, Map<string, Record<string, unknown> & { id: string; status: string }>>;
}

export interface GoogleCalendarService {
  name: "google-calendar";
  handle(req: IncomingMessage, res: ServerResponse, url: URL | string, body?: Buffer | string | object): Promise<boolean>;
  log: GoogleLogEntry[];
  faults: {
    add(route: string, fault: GoogleFaultName | GoogleFault, times?: number): void;
    pending(): Record<string, number>;
    clear(): void;
    kinds: string[];
  };
  readonly state: GoogleStandinState;
  reset(): void;
  liveEvents(calendarId: string): (Record<string, unknown> & { id: string; status: string })[];
}

export function createGoogleCalendarService(options?: {
  acceptToken?: (bearer: string) => boolean | Promise<boolean>;
  pageSize?: number;
}): GoogleCalendarService;
