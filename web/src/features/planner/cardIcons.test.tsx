import { Check, Play, SkipForward, Trash2, type LucideIcon } from "lucide-react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { CARD_ICON_PATHS, CARD_ICON_STYLE, cardIconSvg, type CardIconName } from "./cardIcons";

/** The outlines and stroke of an icon as the icon set draws it. */
function drawn(svg: string) {
  const doc = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
  const stroke = ["viewBox", "fill", "stroke-width", "stroke-linecap", "stroke-linejoin"].map((name) => doc.getAttribute(name));
  return { paths: [...doc.querySelectorAll("path")].map((p) => p.getAttribute("d")), stroke };
}

const ICONS: [CardIconName, LucideIcon][] = [
  ["start", Play],
  ["done", Check],
  ["skip", SkipForward],
  ["remove", Trash2],
];

describe("card action icons", () => {
  it.each(ICONS)("draws “%s” with the icon set's own shape and stroke", (name, Icon) => {
    expect(drawn(cardIconSvg(name))).toEqual(drawn(renderToStaticMarkup(<Icon size={13} />)));
  });

  it("gives each icon to the masks as a data address of its drawing", () => {
    expect(Object.keys(CARD_ICON_STYLE).sort()).toEqual(Object.keys(CARD_ICON_PATHS).map((n) => `--card-icon-${n}`).sort());
    const url = CARD_ICON_STYLE["--card-icon-skip"]!;
    expect(decodeURIComponent(url.replace(/^url\("data:image\/svg\+xml,|"\)$/g, ""))).toBe(cardIconSvg("skip"));
  });
});
