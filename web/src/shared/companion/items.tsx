// The shop items as drawn on the companion's canvas. "accent" and "caramel" parts follow the theme.

import type { ReactElement } from "react";

const ACCENT = "var(--accent)";
const CARAMEL = "var(--caramel)";

/** Five petals of radius 0.75 r at distance r round the centre, and an orange heart of 0.55 r. */
function Flower({ x, y, r, colour }: { x: number; y: number; r: number; colour: string }) {
  return (
    <g>
      {[0, 72, 144, 216, 288].map((deg) => {
        const a = (deg * Math.PI) / 180;
        return <circle key={deg} cx={x + r * Math.cos(a)} cy={y + r * Math.sin(a)} r={0.75 * r} fill={colour} />;
      })}
      <circle cx={x} cy={y} r={0.55 * r} fill="#E8A33C" />
    </g>
  );
}

function Star({ x, y, r, fill }: { x: number; y: number; r: number; fill: string }) {
  const points: string[] = [];
  for (let i = 0; i < 10; i++) {
    const radius = i % 2 === 0 ? r : r * 0.45;
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    points.push(`${(x + radius * Math.cos(a)).toFixed(1)},${(y + radius * Math.sin(a)).toFixed(1)}`);
  }
  return <polygon points={points.join(" ")} fill={fill} />;
}

const ARM = "M556 446 L446 420";

export const headItems: Record<string, () => ReactElement> = {
  beanie: () => (
    <g>
      <path d="M330 424 C 336 326 416 270 498 272 C 590 276 648 338 654 424 Z" fill="#D9A441" />
      <path d="M318 412 Q 488 366 662 412 L 664 450 Q 488 406 316 452 Z" fill="#B8862C" />
      <circle cx="494" cy="262" r="26" fill="#F2E6CF" />
    </g>
  ),
  headphones: () => (
    <g>
      <path d="M372 470 C 350 300 610 262 640 420" fill="none" stroke="#2A3035" strokeWidth="26" strokeLinecap="round" />
      <rect x="338" y="410" width="92" height="116" rx="34" fill="#2A3035" />
      <ellipse cx="404" cy="468" rx="20" ry="44" fill={ACCENT} />
    </g>
  ),
  gradcap: () => (
    <g>
      <path d="M380 368 Q 480 310 592 356 L 588 404 Q 480 356 384 412 Z" fill="#1E2428" />
      <path d="M296 332 L 492 268 L 692 322 L 500 388 Z" fill="#2A3035" />
      <path d="M494 328 L 640 346 L 644 420" fill="none" stroke={CARAMEL} strokeWidth="6" strokeLinecap="round" />
      <circle cx="494" cy="328" r="9" fill={CARAMEL} />
      <circle cx="644" cy="428" r="11" fill={CARAMEL} />
    </g>
  ),
  partyhat: () => (
    <g transform="rotate(-12 480 340)">
      <path d="M398 344 L 480 178 L 562 344 Z" fill="#5B8DEF" />
      <path d="M443 253 L 517 253 L 527 275 L 433 275 Z" fill="#FFD166" />
      <path d="M418 304 L 542 304 L 550 322 L 410 322 Z" fill="#FFD166" />
      <circle cx="480" cy="178" r="18" fill="#EF6F6C" />
    </g>
  ),
  propeller: () => (
    <g>
      <path d="M360 384 C 370 292 592 282 612 374 Z" fill="#EF6F6C" />
      <path d="M516 300 C 570 310 602 342 612 374 L 540 376 Z" fill="#FFD166" />
      <path d="M348 384 L 642 380" stroke="#3C6FD1" strokeWidth="10" strokeLinecap="round" />
      <rect x="482" y="248" width="10" height="46" rx="3" fill="#2A3035" />
      <ellipse cx="440" cy="246" rx="46" ry="9" fill="#3C6FD1" />
      <ellipse cx="534" cy="246" rx="46" ry="9" fill="#54C08A" />
    </g>
  ),
  buckethat: () => (
    <g>
      <ellipse cx="486" cy="408" rx="176" ry="30" fill="#7E9A6A" />
      <path d="M370 402 C 380 306 582 298 602 402 Z" fill="#93AE7E" />
      <path d="M374 390 Q 486 366 598 390" fill="none" stroke="#6C8659" strokeWidth="10" />
    </g>
  ),
  flowercrown: () => {
    const spots: [number, number, string][] = [
      [350, 410, "#F2A7C1"],
      [392, 358, "#FFE08A"],
      [446, 330, "#FFFFFF"],
      [506, 326, "#F2A7C1"],
      [564, 344, "#C9B8F0"],
      [614, 386, "#FFE08A"],
    ];
    return (
      <g>
        <path d="M332 442 C 378 330 580 318 640 420" fill="none" stroke="#5E9E5A" strokeWidth="8" strokeLinecap="round" />
        {spots.map(([x, y, c]) => (
          <Flower key={x} x={x} y={y} r={13} colour={c} />
        ))}
      </g>
    );
  },
  wizard: () => (
    <g>
      <ellipse cx="482" cy="372" rx="152" ry="26" fill="#262A60" />
      <path d="M388 370 C 430 280 470 190 502 124 C 520 200 548 290 578 370 Z" fill="#2E3270" />
      <Star x={490} y={286} r={22} fill="#FFD166" />
      <circle cx="452" cy="330" r="6" fill="#FFD166" />
      <circle cx="522" cy="216" r="5" fill="#FFD166" />
    </g>
  ),
  crown: () => (
    <g>
      <path d="M390 338 L 400 252 L 445 302 L 490 240 L 535 302 L 580 252 L 590 338 Z" fill="#E8B83A" />
      <rect x="386" y="330" width="208" height="30" rx="4" fill="#D19E25" />
      <circle cx="400" cy="250" r="9" fill="#F5DB8A" />
      <circle cx="490" cy="238" r="9" fill="#F5DB8A" />
      <circle cx="580" cy="250" r="9" fill="#F5DB8A" />
      <circle cx="490" cy="312" r="12" fill="#D9475D" />
      <circle cx="432" cy="318" r="8" fill="#3C8DD9" />
      <circle cx="548" cy="318" r="8" fill="#3FB27F" />
    </g>
  ),
};

export const faceItems: Record<string, () => ReactElement> = {
  glasses: () => (
    <g>
      <circle cx="594" cy="452" r="38" fill="#9FC6D8" fillOpacity="0.18" stroke="#1E2428" strokeWidth="7" />
      <path d={ARM} stroke="#1E2428" strokeWidth="6" strokeLinecap="round" />
      <path d="M632 446 Q 656 430 680 450" fill="none" stroke="#1E2428" strokeWidth="6" strokeLinecap="round" />
    </g>
  ),
  sunglasses: () => (
    <g>
      <ellipse cx="596" cy="456" rx="42" ry="34" fill="#151819" />
      <path d={ARM} stroke="#151819" strokeWidth="7" strokeLinecap="round" />
      <path d="M574 440 Q 584 430 598 430" fill="none" stroke="#FFFFFF" strokeOpacity="0.55" strokeWidth="6" strokeLinecap="round" />
    </g>
  ),
  heartglasses: () => (
    <g>
      <path
        d="M594 492 C 560 470 548 446 556 428 C 564 410 588 410 594 428 C 600 410 624 410 632 428 C 640 446 628 470 594 492 Z"
        fill="#F25C8F"
        fillOpacity="0.45"
        stroke="#C2366B"
        strokeWidth="5"
      />
      <path d={ARM} stroke="#C2366B" strokeWidth="6" strokeLinecap="round" />
    </g>
  ),
  monocle: () => (
    <g>
      <circle cx="594" cy="452" r="34" fill="none" stroke="#C9A227" strokeWidth="6" />
      <path d="M616 480 Q 640 560 600 620" fill="none" stroke="#C9A227" strokeWidth="3" strokeDasharray="6 6" />
    </g>
  ),
};

export const neckItems: Record<string, () => ReactElement> = {
  scarf: () => (
    <g>
      <path d="M356 640 Q 470 704 604 640 L 612 690 Q 470 752 348 690 Z" fill="#C2453B" />
      <path d="M428 690 L 474 690 L 482 782 L 430 776 Z" fill="#A83A31" />
      <path d="M432 728 L 478 731 M433 754 L 480 757" stroke="#F1D7D2" strokeWidth="6" />
    </g>
  ),
  bandana: () => (
    <g>
      <path d="M378 650 L 612 650 L 500 762 Z" fill="#2F68B5" />
      {[
        [450, 672],
        [540, 672],
        [496, 700],
        [500, 736],
      ].map(([x, y]) => (
        <circle key={`${x}-${y}`} cx={x} cy={y} r="7" fill="#FFFFFF" />
      ))}
    </g>
  ),
  bowtie: () => (
    <g>
      <path d="M482 692 L 420 660 L 420 726 Z" fill="#8E4F86" />
      <path d="M502 692 L 564 660 L 564 726 Z" fill="#8E4F86" />
      <rect x="478" y="676" width="28" height="32" rx="7" fill="#6E3B67" />
    </g>
  ),
  lanyard: () => (
    <g>
      <path d="M420 640 L 482 730 M572 640 L 512 730" stroke={ACCENT} strokeWidth="9" strokeLinecap="round" />
      <rect x="460" y="724" width="74" height="52" rx="6" fill="#FFFFFF" stroke="var(--hairline-strong)" strokeWidth="2" />
      <path d="M460 730 a6 6 0 0 1 6 -6 h62 a6 6 0 0 1 6 6 v8 h-74 Z" fill={ACCENT} />
      <circle cx="479" cy="754" r="8" fill="#D2A679" />
      <path d="M494 750 L 524 750 M494 762 L 516 762" stroke="#B8BEC2" strokeWidth="4" strokeLinecap="round" />
    </g>
  ),
  lei: () => {
    const colours = ["#F28AA8", "#FFB347", "#FFFFFF"];
    return (
      <g>
        {Array.from({ length: 7 }, (_, i) => {
          const t = i / 6;
          const x = 380 + t * 230;
          const y = 650 + Math.sin(t * Math.PI) * 56;
          return <Flower key={i} x={x} y={y} r={15} colour={colours[i % 3]!} />;
        })}
      </g>
    );
  },
  medal: () => (
    <g>
      <path d="M448 640 L 488 722 L 504 714 L 470 640 Z" fill="#3C6FD1" />
      <path d="M546 640 L 506 722 L 490 714 L 524 640 Z" fill="#D9475D" />
      <circle cx="497" cy="740" r="26" fill="#E8B83A" stroke="#C99A22" strokeWidth="5" />
      <Star x={497} y={741} r={12} fill="#FFF1C2" />
    </g>
  ),
};

export const heldItems: Record<string, () => ReactElement> = {
  pencil: () => (
    <g transform="rotate(8 700 700)">
      <rect x="592" y="690" width="22" height="22" rx="4" fill="#F29CB0" />
      <rect x="610" y="690" width="12" height="22" fill="#B8BEC2" />
      <rect x="622" y="690" width="138" height="22" fill="#F2C14E" />
      <path d="M760 690 L 792 701 L 760 712 Z" fill="#E8C39A" />
      <path d="M781 697 L 792 701 L 781 705 Z" fill="#2A3035" />
    </g>
  ),
  mug: () => (
    <g>
      <path d="M742 682 C 778 682 778 732 742 732" fill="none" stroke="#E07A5F" strokeWidth="12" />
      <rect x="660" y="660" width="84" height="92" rx="10" fill="#E07A5F" />
      <rect x="660" y="690" width="84" height="14" fill="#F6D5C9" />
      <path d="M686 646 q -10 -14 0 -28 q 10 -14 0 -28 M716 646 q -10 -14 0 -28 q 10 -14 0 -28" fill="none" stroke="var(--ink-4)" strokeWidth="5" strokeLinecap="round" />
    </g>
  ),
  flask: () => (
    <g>
      <path d="M690 640 L 690 684 L 650 758 Q 646 770 660 770 L 760 770 Q 774 770 770 758 L 730 684 L 730 640 Z" fill="#E8F1F4" fillOpacity="0.85" stroke="#B9C8CE" strokeWidth="3" />
      <path d="M668 726 L 752 726 L 768 758 Q 772 768 760 768 L 660 768 Q 648 768 652 758 Z" fill="#54C08A" />
      <circle cx="700" cy="748" r="6" fill="#FFFFFF" fillOpacity="0.7" />
      <circle cx="724" cy="738" r="4" fill="#FFFFFF" fillOpacity="0.7" />
      <rect x="684" y="632" width="52" height="10" rx="4" fill="#D6E2E6" stroke="#B9C8CE" strokeWidth="2" />
    </g>
  ),
  neuron: () => (
    <g>
      <path d="M720 700 L 660 650 M720 700 L 780 652 M720 700 L 668 760 M720 700 L 784 752 M720 700 L 722 632" stroke="#9C7BD8" strokeWidth="12" strokeLinecap="round" />
      <circle cx="720" cy="700" r="40" fill="#B59AE6" />
      <circle cx="707" cy="692" r="4.5" fill="#3B2D5C" />
      <circle cx="733" cy="692" r="4.5" fill="#3B2D5C" />
      <path d="M708 710 Q 720 720 732 710" fill="none" stroke="#3B2D5C" strokeWidth="4" strokeLinecap="round" />
    </g>
  ),
  trophy: () => (
    <g>
      <path d="M674 664 C 644 664 644 700 680 704 M766 664 C 796 664 796 700 760 704" fill="none" stroke="#E8B83A" strokeWidth="9" />
      <path d="M670 650 L 770 650 L 762 700 Q 720 732 678 700 Z" fill="#E8B83A" />
      <rect x="712" y="712" width="16" height="26" fill="#E8B83A" />
      <rect x="688" y="736" width="64" height="18" rx="4" fill="#8A6A1E" />
      <Star x={720} y={678} r={13} fill="#FFF1C2" />
    </g>
  ),
};
