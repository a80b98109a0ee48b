// The companion's shop: the catalogue, what may be bought, and the deal of the day. Pure; prices are bones.

export type Slot = "head" | "face" | "neck" | "held" | "scene";

export const slotOrder: readonly Slot[] = ["head", "face", "neck", "held", "scene"];

export const slotLabels: Record<Slot, string> = {
  head: "Hats",
  face: "Eyewear",
  neck: "Neckwear",
  held: "Held items",
  scene: "Backdrops",
};

export interface ShopItem {
  key: string;
  name: string;
  slot: Slot;
  price: number;
  level: number;
  description: string;
}

const item = (key: string, name: string, slot: Slot, price: number, level: number, description: string): ShopItem => ({
  key,
  name,
  slot,
  price,
  level,
  description,
});

export const shopItems: readonly ShopItem[] = [
  item("partyhat", "Party hat", "head", 20, 1, "Every finished assignment is a party."),
  item("propeller", "Propeller cap", "head", 35, 2, "Thinking at full spin."),
  item("buckethat", "Bucket hat", "head", 45, 2, "Field-school chic."),
  item("beanie", "Beanie", "head", 50, 3, "Library-by-the-window energy."),
  item("flowercrown", "Flower crown", "head", 60, 3, "Grown from good habits."),
  item("headphones", "Headphones", "head", 70, 4, "Deep-focus mode."),
  item("wizard", "Wizard hat", "head", 90, 5, "Organic chemistry is basically magic."),
  item("gradcap", "Graduation cap", "head", 150, 6, "For the long game."),
  item("crown", "Crown", "head", 250, 8, "Royalty of the reading room."),
  item("glasses", "Reading glasses", "face", 25, 1, "For the fine print in the syllabus."),
  item("sunglasses", "Sunglasses", "face", 35, 2, "Too cool for cramming."),
  item("heartglasses", "Heart glasses", "face", 45, 3, "In love with learning."),
  item("monocle", "Monocle", "face", 80, 5, "Indubitably well read."),
  item("bowtie", "Bow tie", "neck", 15, 1, "Dressed for office hours."),
  item("lanyard", "Student lanyard", "neck", 20, 1, "Official campus moxel."),
  item("bandana", "Bandana", "neck", 30, 2, "Field-trip ready."),
  item("lei", "Flower lei", "neck", 35, 2, "Reading week mood."),
  item("scarf", "Cosy scarf", "neck", 40, 2, "Warm enough for the walk to the 9 am."),
  item("medal", "Dean’s List medal", "neck", 200, 7, "Earned, not given."),
  item("pencil", "Pencil", "held", 15, 1, "Number 2, freshly sharpened."),
  item("mug", "Coffee mug", "held", 25, 1, "Fuel for the 8:30 lecture."),
  item("flask", "Erlenmeyer flask", "held", 40, 2, "Something is definitely titrating."),
  item("neuron", "Neuron plushie", "held", 55, 3, "Dendrites for hugging."),
  item("trophy", "Trophy", "held", 300, 9, "Top of the class."),
  item("library", "Cozy library", "scene", 60, 2, "Warm lamps and endless shelves."),
  item("rain", "Rainy window", "scene", 70, 3, "Perfect studying weather."),
  item("coast", "Coastal sunset", "scene", 80, 3, "Mountains across the water at golden hour."),
  item("forest", "Cedar forest", "scene", 90, 4, "Moss, mist and tall trees."),
  item("stars", "Starry night", "scene", 100, 4, "For the late-night sessions."),
  item("space", "Outer space", "scene", 150, 6, "Studying at escape velocity."),
];

export function shopItem(key: string | null | undefined): ShopItem | undefined {
  return shopItems.find((i) => i.key === key);
}

export type Availability = { available: true } | { available: false; reason: string };

/** Whether `item` can be bought at `price`: owned, then level, then balance, in that order. */
export function itemAvailability(item: Pick<ShopItem, "key" | "level">, price: number, bones: number, level: number, owned: ReadonlySet<string>): Availability {
  if (owned.has(item.key)) return { available: false, reason: "Owned" };
  if (level < item.level) return { available: false, reason: `Reach level ${item.level}` };
  if (bones < price) return { available: false, reason: `${price - bones} more bones` };
  return { available: true };
}

/** 32-bit FNV-1a over the text's UTF-16 code units, unsigned. */
export function fnv1a32(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

export interface DailyDeal {
  item: ShopItem;
  price: number;
}

/** Three quarters of the price, halves rounded up, never below one bone. */
export function dealPrice(price: number): number {
  return Math.max(1, Math.floor(price * 0.75 + 0.5));
}

/** The same deal all day for the same owned set and level; none once the pool is empty. */
export function dailyDeal(today: string, owned: ReadonlySet<string>, level: number): DailyDeal | null {
  const pool = shopItems.filter((i) => !owned.has(i.key) && i.level <= level + 1);
  if (pool.length === 0) return null;
  const chosen = pool[fnv1a32(today) % pool.length]!;
  return { item: chosen, price: dealPrice(chosen.price) };
}

/** What a purchase costs: the deal price for the deal item, else the catalogue price. */
export function priceToPay(item: ShopItem, deal: DailyDeal | null): number {
  return deal && deal.item.key === item.key ? deal.price : item.price;
}
