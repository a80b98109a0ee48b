// @vitest-environment node
// The AI actions of the backend function against the local stand-in, over real HTTP with the
// unchanged client: the canned replies pass the assistant's own readers at the asked size, the
// day's allowance counts and runs out, and malformed requests are refused before they count.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
// The stand-in is plain JavaScript at the repository root.
// @ts-expect-error no type declarations for the stand-in
import { startStandin } from "../../../standin/server.mjs";
import {
  aiStatusFrom,
  buildPrompt,
  FLASHCARD_SCHEMA,
  parseFlashcards,
  parseJsonReply,
  parseQuiz,
  QUIZ_SCHEMA,
  SYSTEM_PROMPT,
  type PromptInput,
} from "../engines/assistant";
import { createBackendClient, setBackendClient } from "./client";
import { aiGenerate } from "./connections";
import { callServer } from "./server";
import { memoryStorage } from "../test/memoryStorage";

interface Standin {
  origin: string;
  key: string;
  state: { aiLimit: number; aiUsage: Map<string, unknown>; aiRequests: { pdfBytes: number }[] };
  createUser(email: string, password: string): { id: string };
  close(): Promise<void>;
}

let standin: Standin;

beforeAll(async () => {
  standin = (await startStandin({ webRoot: null, aiLimit: 3 })) as Standin;
  standin.createUser("ai@student.test", "correct horse battery");
  const client = await createBackendClient({ url: standin.origin, key: standin.key }, memoryStorage());
  const { error } = await client.auth.signInWithPassword({ email: "ai@student.test", password: "correct horse battery" });
  if (error) throw error;
  setBackendClient(client);
});
afterAll(async () => {
  setBackendClient(null);
  await standin.close();
});
beforeEach(() => {
  standin.state.aiUsage.clear();
  standin.state.aiLimit = 3;
});

const BASE: PromptInput = {
  tool: "flashcards",
  sourceText: "# Synapses\nNeurotransmitters cross the cleft. Receptors bind them.",
  pdf: false,
  count: 8,
  style: "practice",
  concept: "",
  level: "intermediate",
  focusTopics: [],
};

const send = (input: Partial<PromptInput>, schema?: unknown, pdf: Uint8Array | null = null) =>
  aiGenerate({ model: "claude-haiku-5-5", system: SYSTEM_PROMPT, prompt: buildPrompt({ ...BASE, ...input }), schema }, pdf);

const usage = async () => aiStatusFrom(await callServer("status"));

describe("the stand-in's AI actions", () => {
  it("answers a deck and a quiz of the asked size that the assistant reads, and counts each request", async () => {
    const deck = await send({ count: 8 }, FLASHCARD_SCHEMA);
    expect(deck).toMatchObject({ model: "claude-haiku-5-5" });
    expect(deck.inputTokens).toBeGreaterThan(0);
    const json = parseJsonReply(deck.text);
    const cards = json.ok ? parseFlashcards(json.value) : json;
    expect(cards).toMatchObject({ ok: true, value: { title: "Stand-in deck: Synapses" } });
    expect(cards.ok && cards.value.cards).toHaveLength(8);

    const quiz = await send({ tool: "quiz", count: 5 }, QUIZ_SCHEMA);
    const read = parseJsonReply(quiz.text);
    const questions = read.ok ? parseQuiz(read.value) : read;
    expect(questions.ok && questions.value.questions.map((q) => [q.choices.length, q.answerIndex])).toEqual([
      [4, 0],
      [4, 1],
      [4, 2],
      [4, 3],
      [4, 0],
    ]);
    expect(await usage()).toEqual({ available: true, used: 2, limit: 3 });
  });

  it("runs out after the day's allowance with the backend's own text", async () => {
    for (let i = 0; i < 3; i += 1) await send({ tool: "guide" });
    await expect(send({ tool: "guide" })).rejects.toMatchObject({
      status: 429,
      message: "You’ve used today’s 3 AI requests. The allowance resets tomorrow.",
    });
    expect(await usage()).toEqual({ available: true, used: 3, limit: 3 });
    standin.state.aiLimit = 0;
    expect(await usage()).toEqual({ available: false, used: 3, limit: 0 });
  });

  it.each<[string, () => Promise<unknown>, number, string]>([
    [
      "an unknown model",
      () => aiGenerate({ model: "claude-haiku-5-5 ", system: "", prompt: "p" }),
      400,
      "Choose a supported model in Settings › AI study tools.",
    ],
    ["bytes that are no PDF", () => send({ sourceText: null, pdf: true }, undefined, new TextEncoder().encode("<html>")), 400, "That file is not a PDF."],
  ])("refuses %s without counting it", async (_, request, status, message) => {
    await expect(request()).rejects.toMatchObject({ status, message });
    expect(await usage()).toMatchObject({ used: 0 });
  });

  it("takes a PDF's bytes", async () => {
    const pdf = new TextEncoder().encode("%PDF-1.7 stand-in");
    await send({ sourceText: null, pdf: true, tool: "guide" }, undefined, pdf);
    expect(standin.state.aiRequests.at(-1)!.pdfBytes).toBe(pdf.length);
  });
});
