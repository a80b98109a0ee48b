// googleCalendarSync: the part of the one-way Google Calendar mirror that talks to Google.
export * from "./googleApi";
export * from "./calendars";
export * from "./eventOps";
export * from "./syncRun";
export * from "./runner";
export * from "./accountSources";
