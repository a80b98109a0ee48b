// The icons of a session card's actions, painted by each button's ::before through a CSS mask: a
// busy week shows hundreds of action buttons, and an icon of their own (an SVG element and what it
// holds) made each button three elements where it is now one. The shapes are the icon set's Play,
// Check, SkipForward and Trash2, drawn as it draws them: a 24-unit box, round strokes 2 units wide.

/** The outlines of each icon, in the icon set's 24-unit box. */
export const CARD_ICON_PATHS = {
  start: ["M5 5a2 2 0 0 1 3.008-1.728l11.997 6.998a2 2 0 0 1 .003 3.458l-12 7A2 2 0 0 1 5 19z"],
  done: ["M20 6 9 17l-5-5"],
  skip: ["M21 4v16", "M6.029 4.285A2 2 0 0 0 3 6v12a2 2 0 0 0 3.029 1.715l9.997-5.998a2 2 0 0 0 .003-3.432z"],
  remove: ["M10 11v6", "M14 11v6", "M19 6v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V6", "M3 6h18", "M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2"],
} as const;

export type CardIconName = keyof typeof CARD_ICON_PATHS;

/** An icon as an SVG document; its strokes are opaque, which is all a mask reads of them. */
export function cardIconSvg(name: CardIconName): string {
  const paths = CARD_ICON_PATHS[name].map((d) => `<path d="${d}"/>`).join("");
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${paths}</svg>`;
}

/**
 * The custom properties the card buttons' masks read (`--card-icon-start` and so on), set once on
 * the week rather than on every button.
 */
export const CARD_ICON_STYLE: Record<string, string> = Object.fromEntries(
  (Object.keys(CARD_ICON_PATHS) as CardIconName[]).map((name) => [`--card-icon-${name}`, `url("data:image/svg+xml,${encodeURIComponent(cardIconSvg(name))}")`]),
);
