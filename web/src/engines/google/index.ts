// googleEventModel: the pure part of the one-way Google Calendar mirror. It turns the current data
// into the wanted events, compares them with what was last sent and yields the operations.
export * from "./types";
export { GOOGLE_EVENT_COLORS, COURSE_COLOR_IDS, googleColorId, parseHex } from "./colors";
export { stableHash, canonicalJson, eventIdFor } from "./hash";
export { courseLabel, courseCalendarKey, MAIN_CALENDAR } from "./courses";
export { dailyPlanText, EMPTY_DAY, PLAN_FOOTER } from "./dailyPlan";
export { reminders, MAX_REMINDER_MINUTES } from "./timing";
export { wantedEvents, mirrorWindow, PLAN_SUMMARY, FROM_QUILLBEE, SESSION_DESCRIPTION } from "./wantedEvents";
export { diffEvents } from "./diff";
