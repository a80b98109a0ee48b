// Applying the event model's operations to one calendar, one request each. Event ids are derived
// from the calendar and the item, so a create is a PUT first: if an earlier run's answer was lost,
// the event is simply overwritten instead of appearing twice.
import { eventIdFor, type EventBody } from "../engines/google";
import { googleErrorText, isGone, isSuccess, seg, type GoogleApi } from "./googleApi";

export interface EventOpInput {
  kind: "create" | "update" | "delete";
  key: string;
  eventId?: string | null;
  body?: EventBody;
}

export interface EventOpResult {
  key: string;
  kind: "create" | "update" | "delete";
  eventId: string | null;
  error: string | null;
}

async function deleteEvent(api: GoogleApi, calendarId: string, op: EventOpInput): Promise<EventOpResult> {
  if (!op.eventId) return { key: op.key, kind: "delete", eventId: null, error: null };
  const answer = await api.fetch("DELETE", `/calendars/${seg(calendarId)}/events/${seg(op.eventId)}`);
  if (answer.status < 300 || isGone(answer.status)) return { key: op.key, kind: "delete", eventId: null, error: null };
  return { key: op.key, kind: "delete", eventId: op.eventId, error: googleErrorText(answer) };
}

async function putEvent(api: GoogleApi, calendarId: string, op: EventOpInput): Promise<EventOpResult> {
  const id = op.eventId || (await eventIdFor(calendarId, op.key));
  // A deleted event lives on in Google as "cancelled" under its id; sending it confirmed revives it.
  const body = { ...op.body, status: "confirmed" };
  const at = `/calendars/${seg(calendarId)}/events/${seg(id)}`;
  let answer = await api.fetch("PUT", at, body);
  if (isGone(answer.status)) {
    answer = await api.fetch("POST", `/calendars/${seg(calendarId)}/events`, { ...body, id });
    // The id is taken after all (for example by a cancelled event): overwrite that one.
    if (answer.status === 409) answer = await api.fetch("PUT", at, body);
  }
  if (!isSuccess(answer.status)) return { key: op.key, kind: op.kind, eventId: null, error: googleErrorText(answer) };
  const answered = (answer.json as { id?: unknown } | null)?.id;
  return { key: op.key, kind: op.kind, eventId: typeof answered === "string" && answered !== "" ? answered : id, error: null };
}

/** One result per operation, in order. A failed request is a result with its error, not a throw. */
export async function applyEventOps(api: GoogleApi, calendarId: string, ops: readonly EventOpInput[]): Promise<EventOpResult[]> {
  const results: EventOpResult[] = [];
  for (const op of ops) {
    results.push(op.kind === "delete" ? await deleteEvent(api, calendarId, op) : await putEvent(api, calendarId, op));
  }
  return results;
}
