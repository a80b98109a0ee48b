// The companion: a floppy-eared dog in profile facing right, drawn on a 540-unit-wide canvas whose
// bottom is at y = 770. Parts are painted in order, later ones over earlier ones.

import type { ReactElement } from "react";
import { useMotionReduced } from "../../context/motion";
import { CANVAS_BOTTOM, CANVAS_LEFT, CANVAS_WIDTH, canvasTop, coatOf, featureColour, type Mood } from "./coats";
import { faceItems, headItems, heldItems, neckItems } from "./items";
import "./companion.css";

export interface CompanionWear {
  head?: string | null;
  face?: string | null;
  neck?: string | null;
  held?: string | null;
  scene?: string | null;
}

export interface CompanionFigureProps {
  mood?: Mood;
  coat?: string;
  size?: number;
  title?: string;
  wear?: CompanionWear | null;
}

const HEAD =
  "M478 322 C 560 322 632 380 660 462 C 676 466 696 466 712 470 C 760 480 792 520 784 556 " +
  "C 778 600 740 624 700 624 L 600 624 C 560 650 530 680 478 680 C 380 680 300 600 300 501 " +
  "C 300 400 380 322 478 322 Z";
const JAW = "M600 624 C 560 650 530 680 478 680 C 420 680 370 650 336 608 C 392 640 452 652 502 646 C 542 642 576 636 600 624 Z";
const EAR = "M436 334 C 380 340 330 400 326 470 C 322 550 350 630 398 636 C 440 640 462 600 458 552 C 455 480 460 400 436 334 Z";
const EAR_LIGHT = "M436 334 C 396 344 366 380 358 420 C 386 396 412 370 436 334 Z";

function pick(table: Record<string, () => ReactElement>, key: string | null | undefined) {
  const draw = key && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
  return draw ? draw() : null;
}

export function CompanionFigure({ mood = "idle", coat = "golden", size = 96, title, wear }: CompanionFigureProps) {
  const reduce = useMotionReduced();
  const animate = !reduce;
  const palette = coatOf(coat);
  const feature = featureColour(coat);
  const top = canvasTop(wear?.head);
  const height = CANVAS_BOTTOM - top;
  const a11y = title ? { role: "img", "aria-label": title } : { "aria-hidden": true as const };

  return (
    <svg
      className="companion"
      data-mood={mood}
      width={size}
      height={(size * height) / CANVAS_WIDTH}
      viewBox={`${CANVAS_LEFT} ${top} ${CANVAS_WIDTH} ${height}`}
      overflow="visible"
      {...a11y}
    >
      {title && <title>{title}</title>}
      <path d={HEAD} fill={palette.fur} />
      <path d={JAW} fill={palette.shade} opacity={0.7} />

      <g className={mood === "happy" && animate ? "companion-ear wag" : "companion-ear"}>
        <path d={EAR} fill={palette.ear} />
        <path d={EAR_LIGHT} fill={palette.earLight} opacity={0.8} />
      </g>

      {pick(neckItems, wear?.neck)}

      <ellipse cx="770" cy="512" rx="34" ry="27" fill={feature} />
      <ellipse cx="758" cy="502" rx="9" ry="6" fill="#FFFFFF" opacity={0.4} />

      {mood === "rest" ? (
        <path d="M575 448 Q 594 466 613 448" fill="none" stroke={feature} strokeWidth="9" strokeLinecap="round" />
      ) : mood === "happy" ? (
        <path d="M575 462 Q 594 440 613 462" fill="none" stroke={feature} strokeWidth="9" strokeLinecap="round" />
      ) : (
        <g className={animate ? "companion-eye blink" : "companion-eye"}>
          <circle cx="594" cy="452" r="19" fill={feature} />
          <circle cx="600" cy="446" r="6" fill="#FFFFFF" opacity={0.9} />
        </g>
      )}

      {mood !== "rest" && (
        <path d="M572 414 Q 592 400 616 408" fill="none" stroke={palette.shade} strokeWidth="8" strokeLinecap="round" />
      )}

      <path
        d={mood === "happy" ? "M690 588 Q 726 616 760 586" : "M702 592 Q 726 604 748 590"}
        fill="none"
        stroke={feature}
        strokeWidth="8"
        strokeLinecap="round"
        opacity={0.5}
      />

      {mood !== "rest" && pick(faceItems, wear?.face)}
      {pick(headItems, wear?.head)}

      {mood === "rest" && (
        <g fill="none" stroke="var(--ink-3)" strokeWidth="8" strokeLinecap="round" strokeLinejoin="round" opacity={0.7}>
          <path d="M664 352 h36 l-36 40 h36" />
          <path d="M716 300 h26 l-26 28 h26" />
        </g>
      )}

      {mood === "study" && (
        <g>
          <path d="M282 660 L 542 692 L 802 660 L 802 770 L 542 790 L 282 770 Z" fill="var(--accent)" opacity={0.9} />
          <path d="M298 656 L 542 684 L 542 774 L 298 754 Z" fill="var(--surface)" />
          <path d="M786 656 L 542 684 L 542 774 L 786 754 Z" fill="var(--surface)" />
          <path d="M542 684 L 542 782" stroke="var(--hairline-strong)" strokeWidth="3" />
        </g>
      )}

      {pick(heldItems, wear?.held)}
    </svg>
  );
}

export default CompanionFigure;
