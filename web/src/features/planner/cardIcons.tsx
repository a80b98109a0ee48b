// The icons of a session card's actions. A busy week shows hundreds of action buttons, so each
// icon is drawn in its button as plain paths: an icon shared through <use> gives every button a
// copy of the icon's elements all the same (the reference's shadow tree) besides the <use> itself,
// and the icon set's own components cost two components and a build of the drawing each. The
// shapes are the icon set's Play, Check, SkipForward and Trash2 in its 24-unit box, stroked as it
// strokes them (see planner.css, .card-icon).

/** The strokes of each icon, as the icon set draws them. */
export const CARD_ICON_PATHS = {
  start: ["M5 5a2 2 0 0 1 3.008-1.728l11.997 6.998a2 2 0 0 1 .003 3.458l-12 7A2 2 0 0 1 5 19z"],
  done: ["M20 6 9 17l-5-5"],
  skip: ["M21 4v16", "M6.029 4.285A2 2 0 0 0 3 6v12a2 2 0 0 0 3.029 1.715l9.997-5.998a2 2 0 0 0 .003-3.432z"],
  remove: ["M10 11v6", "M14 11v6", "M19 6v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V6", "M3 6h18", "M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2"],
} as const;

export type CardIconName = keyof typeof CARD_ICON_PATHS;

export function CardIcon({ name }: { name: CardIconName }) {
  return (
    <svg className="card-icon" width="13" height="13" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      {CARD_ICON_PATHS[name].map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}
