// Whether AI requests can be made, and what the assistant and the Settings page say about it. The
// status is the hosted backend's answer; null when it could not be asked (no account, no network).

export interface AiStatus {
  available: boolean;
  used: number;
  limit: number;
}

export type Readiness = "loading" | "signed-out" | "unavailable" | "needs-consent" | "ready";

/**
 * `status` undefined while the backend is being asked; null when it cannot be asked; else its AI
 * record (absent when the backend reports no AI).
 */
export function readiness(status: AiStatus | null | undefined, consentedAt: string | null): Readiness {
  if (status === undefined) return "loading";
  if (status === null) return "signed-out";
  if (!status.available) return "unavailable";
  return consentedAt ? "ready" : "needs-consent";
}

export interface Banner {
  heading: string;
  text: string;
  /** Whether to offer the way to Settings › AI study tools. */
  setUp: boolean;
}

export function readinessBanner(state: Readiness, editionHasAi: boolean): Banner | null {
  switch (state) {
    case "signed-out":
      return {
        heading: "Sign in to use AI tools",
        text: "AI study tools run on Quillbee’s server, so you need to be signed in (Settings › Account & sync). Flashcards and quizzes you write yourself work without it.",
        setUp: false,
      };
    case "needs-consent":
      return { heading: "One quick step", text: "Confirm what gets sent in Settings › AI study tools, then come back.", setUp: editionHasAi };
    case "unavailable":
      return { heading: "AI tools aren’t switched on yet", text: "The app owner hasn’t finished setting up AI on the server.", setUp: false };
    default:
      return null;
  }
}

/** The day's allowance in the words of the Settings page's usage row. */
export function allowanceText(ai: AiStatus): string {
  return `${ai.used} of ${ai.limit} requests used today`;
}

/**
 * The note under Generate: the model, and what pays for the request, which is the account's daily
 * allowance (there is no key of the student's own).
 */
export function generateNote(modelLabel: string, status: AiStatus | null | undefined): string {
  const model = `Uses ${modelLabel}.`;
  return status && status.available ? `${model} ${allowanceText(status)}.` : model;
}

/** Settings › AI study tools, the usage row: label and hint. */
export function usageRow(status: AiStatus | null | undefined): { label: string; hint: string } {
  if (status && status.available) {
    return {
      label: allowanceText(status),
      hint: "Each study guide, flashcard set or quiz counts as one request. The allowance resets every day.",
    };
  }
  if (status) return { label: "Not switched on yet", hint: "The app owner hasn’t finished setting up AI on the server." };
  return { label: "Sign in to use AI tools", hint: "AI runs on Quillbee’s server, so you need to be signed in (Settings › Account & sync)." };
}

/** Settings › Account & sync › Connected accounts: the AI row's text, shown only while AI is available. */
export function connectedAiText(status: AiStatus | null | undefined): string | null {
  if (!status || !status.available) return null;
  return `Included. You’ve used ${status.used} of ${status.limit} AI requests today (resets daily).`;
}

/** The "status" action's AI record as this module reads it; anything malformed is "not available". */
export function aiStatusFrom(reply: unknown): AiStatus {
  const ai = reply !== null && typeof reply === "object" ? (reply as { ai?: unknown }).ai : undefined;
  const record = ai !== null && typeof ai === "object" ? (ai as Record<string, unknown>) : {};
  const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  return { available: record.available === true, used: count(record.used), limit: count(record.limit) };
}
