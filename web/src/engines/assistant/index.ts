// The study assistant's pure pieces: request constants, prompts, reply reading, the Create checks,
// topic accuracy, quiz scoring and writing, and what the screens say about AI readiness.
export * from "./constants";
export * from "./prompt";
export * from "./replies";
export * from "./createChecks";
export * from "./topics";
export * from "./quizResult";
export * from "./quizWriter";
export * from "./readiness";
