// The entity data: the rows of courses, grading categories, assignments, events and study, their queries
// The entity data: the rows of courses, grading categories, assignments, events and flashcards, their queries
// and their writes. Features read and write these records only through this module.
export * from "./types";
export * from "./labels";
export * from "./common";
export * from "./assignments";
export * from "./courses";
export * from "./events";
export * from "./googleSync";
export * from "./notes";
export * from "./materials";
export * from "./quizzes";
export * from "./guides";
export * from "./focus";
export * from "./study";
export * from "./flashcards";
export * from "./activityFeed";
