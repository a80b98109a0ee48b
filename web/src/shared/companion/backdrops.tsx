// The six backdrops of the scene slot, each drawn on a 300 × 260 canvas.
import { useId, type ReactElement } from "react";

export const BACKDROP_WIDTH = 300;
export const BACKDROP_HEIGHT = 260;

function Sky({ id, stops }: { id: string; stops: [string, string][] }) {
  return (
    <>
      <defs>
        <linearGradient id={id} x1="0" y1="0" x2="0" y2="1">
          {stops.map(([offset, colour]) => (
            <stop key={offset} offset={offset} stopColor={colour} />
          ))}
        </linearGradient>
      </defs>
      <rect width="300" height="260" fill={`url(#${id})`} />
    </>
  );
}

function Coast({ id }: { id: string }) {
  return (
    <g>
      <Sky id={id} stops={[["0", "#3E4C7E"], ["0.45", "#C86B8E"], ["0.75", "#F6B88A"]]} />
      <circle cx="210" cy="150" r="26" fill="#FFE2A8" />
      <path d="M0 176 L 40 132 L 78 150 L 120 112 L 170 160 L 220 140 L 262 158 L 300 130 L 300 176 Z" fill="#5B5378" />
      <rect y="172" width="300" height="88" fill="#3B5577" />
      <path d="M186 186 h48 M176 198 h68 M192 210 h36" stroke="#F6B88A" strokeWidth="3" strokeLinecap="round" opacity="0.8" />
      <rect y="232" width="300" height="28" fill="#2E4664" />
    </g>
  );
}

const BOOK_COLOURS = ["#B5543C", "#3E6E8E", "#C9A447", "#5E8C61", "#7E5A9B", "#D98C5F"];
const SHELVES = [80, 142, 204];

function Library({ id }: { id: string }) {
  return (
    <g>
      <rect width="300" height="260" fill="#5A4433" />
      <defs>
        <radialGradient id={id} cx="0.5" cy="0" r="0.7">
          <stop offset="0" stopColor="#FFD9A0" stopOpacity="0.35" />
          <stop offset="1" stopColor="#FFD9A0" stopOpacity="0" />
        </radialGradient>
      </defs>
      {SHELVES.map((y, t) => (
        <g key={y}>
          {Array.from({ length: 16 }, (_, r) => {
            const w = 10 + ((7 * r + 3 * t) % 8);
            const h = 34 + ((11 * r + 5 * t) % 14);
            return <rect key={r} x={19 * r + 6 * (t % 2)} y={y - h} width={w} height={h} fill={BOOK_COLOURS[(r + t) % 6]} />;
          })}
          <rect y={y} width="300" height="8" fill="#3F2F23" />
        </g>
      ))}
      <rect width="300" height="120" fill={`url(#${id})`} />
      <rect y="212" width="300" height="48" fill="#2E221A" />
    </g>
  );
}

function Rain({ id }: { id: string }) {
  return (
    <g>
      <Sky id={id} stops={[["0", "#6F8395"], ["1", "#A9B8C4"]]} />
      <path d="M0 200 Q 70 160 150 190 T 300 180 L 300 260 L 0 260 Z" fill="#8597A6" />
      <g stroke="#F4F7F9" strokeWidth="1.5" opacity="0.6" strokeLinecap="round">
        {Array.from({ length: 34 }, (_, i) => {
          const x = (i * 53) % 300;
          const y = (i * 37) % 240;
          return <path key={i} d={`M${x} ${y} l -6 16`} />;
        })}
      </g>
      <g fill="#F4F7F9" opacity="0.75">
        {Array.from({ length: 10 }, (_, i) => (
          <ellipse key={i} cx={(i * 97 + 30) % 280} cy={(i * 61 + 40) % 220} rx="2.5" ry="3.5" />
        ))}
      </g>
      <path d="M0 0 H300 V260 H0 Z M16 16 V244 H284 V16 Z" fill="#4E5B66" fillRule="evenodd" />
      <rect x="146" y="16" width="8" height="228" fill="#4E5B66" />
      <rect x="16" y="126" width="268" height="8" fill="#4E5B66" />
    </g>
  );
}

const FIRS: [number, number, string][] = [
  [20, 0.8, "#4E7A5C"],
  [70, 1.1, "#3F6B4E"],
  [130, 0.9, "#4E7A5C"],
  [190, 1.2, "#355E44"],
  [250, 0.95, "#3F6B4E"],
  [290, 0.8, "#4E7A5C"],
];

function Forest({ id }: { id: string }) {
  return (
    <g>
      <Sky id={id} stops={[["0", "#C9DCCB"], ["1", "#7FA78A"]]} />
      {FIRS.map(([x, scale, colour]) => (
        <g key={x} transform={`translate(${x} 210) scale(${scale})`}>
          <rect x="-5" y="-20" width="10" height="22" fill="#6B4A32" />
          <path d="M0 -150 L 34 -70 L 18 -70 L 44 -20 L -44 -20 L -18 -70 L -34 -70 Z" fill={colour} />
        </g>
      ))}
      <rect y="205" width="300" height="55" fill="#5F8A5A" />
      <rect y="172" width="300" height="26" fill="#FFFFFF" opacity="0.35" />
    </g>
  );
}

function Stars({ id }: { id: string }) {
  return (
    <g>
      <Sky id={id} stops={[["0", "#0E1530"], ["1", "#2C3366"]]} />
      {Array.from({ length: 40 }, (_, i) => {
        const t = i + 1;
        return <circle key={t} cx={(73 * t) % 300} cy={(29 * t) % 180} r={t % 5 === 0 ? 2 : 1} fill="#FFFFFF" opacity={0.5 + 0.2 * (t % 3)} />;
      })}
      <path d="M250 30 a22 22 0 1 0 18 34 a17 17 0 1 1 -18 -34 Z" fill="#F4EBC8" />
      <path d="M0 220 Q 90 180 170 210 T 300 200 L 300 260 L 0 260 Z" fill="#141A38" />
    </g>
  );
}

function Space() {
  return (
    <g>
      <rect width="300" height="260" fill="#0B0D1F" />
      {Array.from({ length: 50 }, (_, i) => {
        const t = i + 1;
        return <circle key={t} cx={(67 * t) % 300} cy={(37 * t) % 260} r={t % 7 === 0 ? 1.8 : 0.9} fill="#FFFFFF" />;
      })}
      <g transform="translate(62 58)">
        <circle r="16" fill="#EF8A6C" />
        <ellipse rx="28" ry="7" fill="none" stroke="#F7C3A8" strokeWidth="3" transform="rotate(-18)" />
      </g>
      <circle cx="246" cy="212" r="58" fill="#3D5A80" />
      <circle cx="228" cy="196" r="10" fill="#2F4866" />
      <circle cx="262" cy="228" r="7" fill="#2F4866" />
    </g>
  );
}

const DRAWINGS: Record<string, (p: { id: string }) => ReactElement> = {
  coast: Coast,
  library: Library,
  rain: Rain,
  forest: Forest,
  stars: Stars,
  space: Space,
};

export function isBackdrop(key: string | null | undefined): key is string {
  return !!key && Object.prototype.hasOwnProperty.call(DRAWINGS, key);
}

/** The backdrop scaled to cover its box, centred. */
export function Backdrop({ scene }: { scene: string }) {
  const id = `bd-${useId().replace(/:/g, "")}`;
  const Draw = isBackdrop(scene) ? DRAWINGS[scene]! : null;
  if (!Draw) return null;
  return (
    <svg className="backdrop" data-scene={scene} viewBox={`0 0 ${BACKDROP_WIDTH} ${BACKDROP_HEIGHT}`} preserveAspectRatio="xMidYMid slice" aria-hidden>
      <Draw id={id} />
    </svg>
  );
}
