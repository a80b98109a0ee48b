// What the assistant needs from outside its own tables, as one set of functions: the backend's AI
// status and request, the library's sources, and the flashcard store. The page takes them from
// context so that tests can answer for the account and the backend.
import { createContext, useContext, type ComponentType } from "react";
import { readAiStatus } from "../../cloud";
import { invalidate } from "../../data";
import { createDeck } from "../../data/entities";
import type { AiStatus, Card } from "../../engines/assistant";
import { native, type GenerateRequest, type GenerateResult } from "../../platform";
import { MarkdownView } from "../../shared/materials/MarkdownView";
import { listSources, type Sources } from "./sources";

export interface AssistantServices {
  /**
   * The hosted backend's AI record ("status" action); null when it cannot be asked. Read under the
   * "connections" key, which a request invalidates so the day's usage refreshes.
   */
  aiStatus(): Promise<AiStatus | null>;
  listSources(courseId: number | null): Promise<Sources>;
  /** A stored text file's content. */
  readText(path: string): Promise<string>;
  /** One request through the backend's "ai.generate", with the stored PDF's bytes when one is named. */
  generate(request: GenerateRequest, pdfPath: string | null): Promise<GenerateResult>;
  /** Stores a generated deck (source "ai") and answers its id. */
  saveDeck(courseId: number | null, title: string, cards: readonly Card[]): Promise<number>;
  /** Shows Markdown text. */
  Markdown: ComponentType<{ text: string }>;
}

export const DEFAULT_SERVICES: AssistantServices = {
  aiStatus: readAiStatus,
  listSources,
  readText: async (path) => String(await native.materialReadText(path)),
  generate: async (request, pdfPath) => {
    try {
      return await native.aiGenerate(request, pdfPath);
    } finally {
      invalidate("connections");
    }
  },
  saveDeck: (courseId, title, cards) => createDeck(courseId, title, cards, "ai"),
  Markdown: MarkdownView,
};

const ServicesContext = createContext<AssistantServices>(DEFAULT_SERVICES);

export function AssistantServicesProvider({ services, children }: { services: Partial<AssistantServices>; children?: React.ReactNode }) {
  return <ServicesContext.Provider value={{ ...DEFAULT_SERVICES, ...services }}>{children}</ServicesContext.Provider>;
}

export function useAssistantServices(): AssistantServices {
  return useContext(ServicesContext);
}
