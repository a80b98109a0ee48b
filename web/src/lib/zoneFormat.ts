// Date formatters that follow the time zone the page's dates are worked out in. A formatter keeps
// the zone it was made in, while "today" and a date's local midnight follow the zone of the moment:
// after a flight (or a time-zone change in the system's settings) a formatter made before would
// label every date a day off. Each is made again once the zone has changed.

/**
 * The local zone as the page's dates see it: its offsets from UTC now, in January and in July
 * (minutes). Cheap enough to ask at every use, unlike the zone's name.
 */
export function zoneSignature(now: number = Date.now()): string {
  const at = new Date(now);
  const year = at.getFullYear();
  return `${at.getTimezoneOffset()}/${new Date(year, 0, 1).getTimezoneOffset()}/${new Date(year, 6, 1).getTimezoneOffset()}`;
}

/** A formatter made the first time it is asked for, and made again when the local zone has changed. */
export function inLocalZone<T>(make: () => T): () => T {
  let made: { value: T; zone: string } | null = null;
  return () => {
    const zone = zoneSignature();
    if (made === null || made.zone !== zone) made = { value: make(), zone };
    return made.value;
  };
}
