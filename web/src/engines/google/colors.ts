// Google offers eleven fixed event colours. A course whose own calendar could not take its exact
// colour falls back to the nearest of these on each event; the app's palette maps straight across.

export interface GoogleEventColor {
  id: string;
  name: string;
  hex: string;
}

export const GOOGLE_EVENT_COLORS: readonly GoogleEventColor[] = [
  { id: "1", name: "Lavender", hex: "#7986cb" },
  { id: "2", name: "Sage", hex: "#33b679" },
  { id: "3", name: "Grape", hex: "#8e24aa" },
  { id: "4", name: "Flamingo", hex: "#e67c73" },
  { id: "5", name: "Banana", hex: "#f6bf26" },
  { id: "6", name: "Tangerine", hex: "#f4511e" },
  { id: "7", name: "Peacock", hex: "#039be5" },
  { id: "8", name: "Graphite", hex: "#616161" },
  { id: "9", name: "Blueberry", hex: "#3f51b5" },
  { id: "10", name: "Basil", hex: "#0b8043" },
  { id: "11", name: "Tomato", hex: "#d50000" },
];

/** The course palette (keys in lower case) to the Google colour chosen for each by eye. */
export const COURSE_COLOR_IDS: Readonly<Record<string, string>> = {
  "#1f7a89": "7",
  "#3e7c4f": "10",
  "#5856c9": "1",
  "#b7672b": "6",
  "#b23a5a": "4",
  "#2f68b5": "9",
  "#8a6a1e": "5",
  "#6b5a8e": "3",
};

/** The grey that every washed-out colour becomes. */
const GREY_ID = "8";
/** Below this saturation a colour reads as grey whatever its hue. */
const GREY_SATURATION = 0.15;

export interface Hsl {
  /** Degrees, 0 ≤ h < 360. */
  h: number;
  /** 0…1 */
  s: number;
  /** 0…1 */
  l: number;
}

/** "#rrggbb" or "rrggbb" to its three channels (0…255), or null for any other text. */
export function parseHex(hex: string): [number, number, number] | null {
  const match = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  if (!match) return null;
  const n = Number.parseInt(match[1]!, 16);
  return [(n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff];
}

export function rgbToHsl([r, g, b]: [number, number, number]): Hsl {
  const [rn, gn, bn] = [r / 255, g / 255, b / 255];
  const max = Math.max(rn, gn, bn);
  const min = Math.min(rn, gn, bn);
  const l = (max + min) / 2;
  const d = max - min;
  if (d === 0) return { h: 0, s: 0, l };
  const s = d / (1 - Math.abs(2 * l - 1));
  let h: number;
  if (max === rn) h = ((gn - bn) / d) % 6;
  else if (max === gn) h = (bn - rn) / d + 2;
  else h = (rn - gn) / d + 4;
  h *= 60;
  if (h < 0) h += 360;
  return { h, s, l };
}

const COLOR_HSL = GOOGLE_EVENT_COLORS.filter((c) => c.id !== GREY_ID).map((c) => ({
  id: c.id,
  hsl: rgbToHsl(parseHex(c.hex)!),
}));

/** How far apart two colours look: hue counts most, then saturation, then lightness. */
function distance(a: Hsl, b: Hsl): number {
  const dh = Math.abs(a.h - b.h);
  return Math.min(dh, 360 - dh) + 50 * Math.abs(a.s - b.s) + 20 * Math.abs(a.l - b.l);
}

/** The Google event colour id for a course colour; null when the text is no colour at all. */
export function googleColorId(hex: string | null | undefined): string | null {
  if (typeof hex !== "string") return null;
  const mapped = COURSE_COLOR_IDS[hex.trim().toLowerCase()];
  if (mapped) return mapped;
  const rgb = parseHex(hex);
  if (!rgb) return null;
  const hsl = rgbToHsl(rgb);
  if (hsl.s < GREY_SATURATION) return GREY_ID;
  let best = COLOR_HSL[0]!;
  let bestDistance = distance(hsl, best.hsl);
  for (const candidate of COLOR_HSL.slice(1)) {
    const d = distance(hsl, candidate.hsl);
    // Strictly nearer only: on a tie the lower id stays.
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best.id;
}
