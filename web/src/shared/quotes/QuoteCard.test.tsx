import { act } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { QUOTES } from "../../engines/home/quoteList";
import { quoteIndexForSlot, quoteSlot } from "../../engines/home/quotes";
import { advance, closeApp, openDatabase, renderApp } from "../../test/testApp";
import { QuoteCard } from "./QuoteCard";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const shown = () => document.querySelector(".quote-card blockquote")?.textContent;
const expected = (at: Date) => QUOTES[quoteIndexForSlot(quoteSlot(at), QUOTES.length)]!.text;

it("changes the quote when the next slot starts", async () => {
  vi.setSystemTime(new Date(2026, 9, 14, 11, 59, 58));
  await renderApp(db, <QuoteCard />);
  expect(shown()).toBe(expected(new Date(2026, 9, 14, 11, 0)));
  await advance(1000);
  expect(shown()).toBe(expected(new Date(2026, 9, 14, 11, 0)));
  await advance(2000);
  expect(shown()).toBe(expected(new Date(2026, 9, 14, 12, 0)));
  expect(shown()).not.toBe(expected(new Date(2026, 9, 14, 11, 0)));
});

it("catches up on focus when the slot turned while the window was hidden", async () => {
  vi.setSystemTime(new Date(2026, 9, 14, 15, 0));
  await renderApp(db, <QuoteCard />);
  // The clock jumps past 16:00 without the timer having fired (a suspended window).
  vi.setSystemTime(new Date(2026, 9, 14, 16, 30));
  expect(shown()).toBe(expected(new Date(2026, 9, 14, 15, 0)));
  await act(async () => {
    window.dispatchEvent(new Event("focus"));
  });
  expect(shown()).toBe(expected(new Date(2026, 9, 14, 16, 30)));
});
