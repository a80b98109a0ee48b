// Past moments as the status lines and lists show them.

import { inLocalZone } from "./zoneFormat";

const shortDate = inLocalZone(() => new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric" }));
const dateTime = inLocalZone(
  () =>
    new Intl.DateTimeFormat(undefined, {
      month: "short",
      day: "numeric",
      year: "numeric",
      hour: "numeric",
      minute: "2-digit",
    }),
);

export function timeAgo(isoTime: string | null | undefined, now: number = Date.now()): string {
  if (!isoTime) return "";
  const at = Date.parse(isoTime);
  if (Number.isNaN(at)) return "";
  const seconds = (now - at) / 1000;
  if (seconds < 45) return "just now";
  const m = Math.round(seconds / 60);
  if (m < 60) return `${m} min ago`;
  const h = Math.round(m / 60);
  if (h < 24) return `${h} h ago`;
  const d = Math.round(h / 24);
  if (d === 1) return "yesterday";
  if (d < 7) return `${d} days ago`;
  return shortDate().format(new Date(at));
}

export function formatDateTime(isoTime: string): string {
  const at = Date.parse(isoTime);
  return Number.isNaN(at) ? isoTime : dateTime().format(new Date(at));
}
