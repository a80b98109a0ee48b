import { Check, Play, SkipForward, Trash2, type LucideIcon } from "lucide-react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { CardIcon, type CardIconName } from "./cardIcons";

/** The box and strokes of a drawn icon. */
function drawing(markup: string) {
  const svg = new DOMParser().parseFromString(markup, "image/svg+xml").documentElement;
  return {
    box: ["width", "height", "viewBox"].map((name) => svg.getAttribute(name)),
    paths: [...svg.querySelectorAll("path")].map((p) => p.getAttribute("d")),
  };
}

const ICONS: [CardIconName, LucideIcon][] = [
  ["start", Play],
  ["done", Check],
  ["skip", SkipForward],
  ["remove", Trash2],
];

describe("card action icons", () => {
  it.each(ICONS)("draws “%s” with the icon set's own strokes in its box", (name, Icon) => {
    expect(drawing(renderToStaticMarkup(<CardIcon name={name} />))).toEqual(drawing(renderToStaticMarkup(<Icon size={13} />)));
  });
});
