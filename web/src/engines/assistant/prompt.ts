// The prompt of one generation request, built from the Create form's choices. Pure: the source text
// has been read already; a PDF travels beside the request, so here it is only a flag.

export type Tool = "guide" | "flashcards" | "quiz" | "explain";
export type ExplainLevel = "intro" | "intermediate" | "advanced";
export type QuizStyle = "practice" | "exam";

export const LEVEL_PHRASES: Readonly<Record<ExplainLevel, string>> = {
  intro: "for someone meeting this for the first time, with an everyday analogy",
  intermediate: "at the level of a second-year university course",
  advanced: "in depth, at an upper-year level, including mechanisms and nuances",
};

export interface PromptInput {
  tool: Tool;
  /** The note's body, the text file's content or the pasted text; null for a PDF or no source. */
  sourceText: string | null;
  /** Whether a PDF goes with the request. */
  pdf: boolean;
  /** Cards or questions asked for. */
  count: number;
  style: QuizStyle;
  concept: string;
  level: ExplainLevel;
  /** The weak topics to stress; empty when the student did not ask for it. */
  focusTopics: readonly string[];
}

/** The sentence that stresses the weak topics, with its newline; empty without topics. */
export function focusSentence(topics: readonly string[]): string {
  if (topics.length === 0) return "";
  return `Focus especially on these topics the student has struggled with: ${topics.join("; ")}.\n`;
}

function instruction(input: PromptInput): string {
  const focus = focusSentence(input.focusTopics);
  switch (input.tool) {
    case "guide":
      return (
        "Turn this material into a structured study guide in Markdown. Use headings for the main sections, concise bullet points for key ideas, a short glossary of important terms, and finish with 5 self-check questions (without answers). " +
        focus +
        "Keep it faithful to the material."
      );
    case "flashcards":
      return (
        `Create ${input.count} flashcards from this material. Each front is a precise question or term; each back is a short, complete answer (one to three sentences). Cover the most important ideas without duplicates. ` +
        focus +
        "Also give the deck a short title."
      );
    case "quiz":
      return (
        `Write ${input.count} multiple-choice questions` +
        (input.style === "exam" ? " in the style of a university exam, mixing recall, application and interpretation" : "") +
        ". Each has exactly 4 choices with one correct answer (answer_index is 0-based), a one- or two-sentence explanation of why it's correct, and a short topic label. Make distractors plausible. " +
        focus +
        "Give the quiz a short title."
      );
    case "explain": {
      // One space between the sentences whether or not the grounding sentence is there.
      const sentences = [`Explain “${input.concept.trim()}” ${LEVEL_PHRASES[input.level]}.`];
      if (input.sourceText !== null) {
        sentences.push("Ground the explanation in the material above and say if the material doesn't cover part of it.");
      }
      sentences.push("Use Markdown with short paragraphs and, where useful, a small example.");
      return sentences.join(" ");
    }
  }
}

/**
 * The source text as it goes inside the material block. A note or a pasted page may itself contain
 * "</material>" (or an opening tag), which would end the block early and let the rest read as
 * instructions; such tags get their "<" written as "&lt;", the usual escape in markup. Every other
 * character stays as the student wrote it.
 */
export function escapeMaterial(text: string): string {
  return text.replace(/<(?=\/?\s*material\b)/gi, "&lt;");
}

export function buildPrompt(input: PromptInput): string {
  const material = input.sourceText === null ? "" : `<material>\n${escapeMaterial(input.sourceText)}\n</material>\n\n`;
  const pdf = input.pdf ? "The material is the attached PDF.\n\n" : "";
  return pdf + material + instruction(input);
}
