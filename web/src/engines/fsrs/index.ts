// Spaced repetition: the FSRS-5 scheduler and the pure rules around a review session.
export * from "./fsrsScheduler";
export * from "./session";
export * from "./cardList";
export * from "./reviewTexts";
