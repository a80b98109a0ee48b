// Radio groups of small choices (colours, coats): the arrow keys move the choice as in any radio
// group, and only the chosen one is in the tab order.
import type { KeyboardEvent } from "react";
import { cls } from "./cls";

export interface Swatch {
  value: string;
  label: string;
  background: string;
}

/**
 * The key handler of one radio of a group of `count`, the `index`th: an arrow key chooses the next
 * or previous one (wrapping round) and moves the focus to it, the group's `index`th radio element.
 */
export function radioArrows(index: number, count: number, choose: (index: number) => void) {
  return (event: KeyboardEvent<HTMLElement>) => {
    const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowUp" ? -1 : 0;
    if (step === 0 || count === 0) return;
    event.preventDefault();
    const next = (index + step + count) % count;
    const group = event.currentTarget.closest("[role='radiogroup']");
    choose(next);
    group?.querySelectorAll<HTMLElement>("[role='radio']")[next]?.focus();
  };
}

/** Where the tab stop of a radio group sits: the chosen radio, or the first when none is. */
export function radioTabStop(chosen: number): (index: number) => 0 | -1 {
  const stop = Math.max(0, chosen);
  return (index) => (index === stop ? 0 : -1);
}

/** A radio group of round colour swatches, each named in its tooltip. */
export function SwatchGroup({
  label,
  swatches,
  value,
  onChange,
  className,
  itemClass = "swatch-button",
}: {
  label: string;
  swatches: readonly Swatch[];
  value: string;
  onChange: (value: string) => void;
  className?: string;
  itemClass?: string;
}) {
  const same = (s: Swatch) => s.value.toLowerCase() === value.toLowerCase();
  const tabIndex = radioTabStop(swatches.findIndex(same));
  return (
    <div className={cls("swatches", className)} role="radiogroup" aria-label={label}>
      {swatches.map((s, i) => {
        const checked = same(s);
        return (
          <button
            key={s.value}
            type="button"
            role="radio"
            aria-checked={checked}
            aria-label={s.label}
            title={s.label}
            tabIndex={tabIndex(i)}
            className={cls(itemClass, checked && "chosen")}
            style={{ background: s.background }}
            onClick={() => onChange(s.value)}
            onKeyDown={radioArrows(i, swatches.length, (next) => onChange(swatches[next]!.value))}
          />
        );
      })}
    </div>
  );
}
