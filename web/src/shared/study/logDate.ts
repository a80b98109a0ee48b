// The day a logged stretch of study is filed under. A log without a day would count on no day at all
// (not on Home, in Insights or in the streak), and study cannot have been done on a day still to come.

export const LOG_DATE_MISSING = "Choose the day you studied.";
export const LOG_DATE_FUTURE = "The date can’t be later than today.";

const LOCAL_DATE = /^\d{4}-\d{2}-\d{2}$/;

/** The "Date" field's refusal for a log on `date` (a date field's value: "" when cleared), or null. */
export function logDateError(date: string, today: string): string | null {
  if (!LOCAL_DATE.test(date)) return LOG_DATE_MISSING;
  return date > today ? LOG_DATE_FUTURE : null;
}
