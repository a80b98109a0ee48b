// The quote of the current slot, with when the next one comes (on Home, and compact on the Focus page).
import { Quote as QuoteIcon } from "lucide-react";
import { cls } from "../../ui";
import { useQuote } from "./useQuote";
import "./quotes.css";
import { inLocalZone } from "../../lib/zoneFormat";

const hourFormat = inLocalZone(() => new Intl.DateTimeFormat(undefined, { hour: "numeric" }));

export function QuoteCard({ compact = false }: { compact?: boolean }) {
  const { quote, next } = useQuote();
  return (
    <figure className={cls("panel panel-pad quote-card", compact && "compact")}>
      <QuoteIcon size={compact ? 16 : 20} className="quote-mark" aria-hidden />
      {/* Keyed by the text, so a new quote mounts afresh and plays its entry. */}
      <div key={quote.text} className="quote-enter">
        <blockquote>{quote.text}</blockquote>
        <figcaption>
          <span>— {quote.by}</span>
          <span className="faint quote-next" title="A new quote every four hours">
            New quote at {hourFormat().format(next)}
          </span>
        </figcaption>
      </div>
    </figure>
  );
}
