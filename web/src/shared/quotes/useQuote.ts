// The quote of the current four-hour slot. The hook wakes at the next slot's start, and also on
// focus or visibility when that moment passed while timers were held back (a hidden or sleeping window).
import { useEffect, useState } from "react";
import { QUOTES, type Quote } from "../../engines/home/quoteList";
import { nextSlotStart, quoteIndexForSlot, quoteSlot } from "../../engines/home/quotes";

const WAKE_LATE_MS = 500;

export function useQuote(): { quote: Quote; next: Date } {
  const [now, setNow] = useState(() => new Date());
  const next = nextSlotStart(now);
  const nextMs = next.getTime();

  useEffect(() => {
    const timer = setTimeout(() => setNow(new Date()), Math.max(0, nextMs - Date.now()) + WAKE_LATE_MS);
    const catchUp = () => {
      if (Date.now() >= nextMs) setNow(new Date());
    };
    window.addEventListener("focus", catchUp);
    document.addEventListener("visibilitychange", catchUp);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("focus", catchUp);
      document.removeEventListener("visibilitychange", catchUp);
    };
  }, [nextMs]);

  return { quote: QUOTES[quoteIndexForSlot(quoteSlot(now), QUOTES.length)]!, next };
}
