// The companion's coats and the canvas its drawing uses.

export interface CoatPalette {
  label: string;
  fur: string;
  shade: string;
  ear: string;
  earLight: string;
}

export const coatPalettes = {
  golden: { label: "Golden", fur: "#F6EEDC", shade: "#E3D3B2", ear: "#C98A4E", earLight: "#E2AF78" },
  cream: { label: "Cream", fur: "#FBF7EE", shade: "#EADFC9", ear: "#DEC39A", earLight: "#EED9B8" },
  chocolate: { label: "Chocolate", fur: "#9A6847", shade: "#7E5236", ear: "#5E3A24", earLight: "#7A4D31" },
  black: { label: "Black", fur: "#45494D", shade: "#36393C", ear: "#232528", earLight: "#36393D" },
  grey: { label: "Silver", fur: "#D5D9DC", shade: "#BCC2C6", ear: "#8E969B", earLight: "#A7AEB3" },
} as const satisfies Record<string, CoatPalette>;

export type CoatKey = keyof typeof coatPalettes;

export function coatOf(key: string | null | undefined): CoatPalette {
  return (key && Object.prototype.hasOwnProperty.call(coatPalettes, key) ? coatPalettes[key as CoatKey] : coatPalettes.golden);
}

/** Eyes, nose and mouth: darker on the dark coats. */
export function featureColour(coat: string | null | undefined): string {
  return coat === "black" || coat === "chocolate" ? "#0E1012" : "#1A2A31";
}

export const CANVAS_LEFT = 270;
export const CANVAS_WIDTH = 540;
export const CANVAS_BOTTOM = 770;
export const CANVAS_TOP = 300;

const TALL_HATS: Record<string, number> = {
  partyhat: 170,
  wizard: 120,
  crown: 230,
  propeller: 225,
  gradcap: 225,
};

/** The canvas top: higher for the tall hats. */
export function canvasTop(head: string | null | undefined): number {
  return (head && TALL_HATS[head]) || CANVAS_TOP;
}

export type Mood = "idle" | "rest" | "happy" | "study";
