export * from "./streakTracker";
