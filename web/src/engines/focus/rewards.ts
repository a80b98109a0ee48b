// The reward rules: bones for a session, levels from total focused minutes, and badges. Pure.
// Minutes are whole focused minutes unless said otherwise; amounts are bones.

/** Bones count at most this many minutes of one session. */
export const MAX_REWARDED_MINUTES = 240;

export interface RewardLine {
  reason: string;
  amount: number;
}

export interface SessionRewardInput {
  focusedMinutes: number;
  tasksTotal: number;
  tasksDone: number;
  firstSessionToday: boolean;
}

function rewardedMinutes(focusedMinutes: number): number {
  return Math.min(MAX_REWARDED_MINUTES, Math.max(0, Math.floor(focusedMinutes)));
}

export function sessionRewards({ focusedMinutes, tasksTotal, tasksDone, firstSessionToday }: SessionRewardInput): RewardLine[] {
  const m = rewardedMinutes(focusedMinutes);
  const lines: RewardLine[] = [];
  if (m >= 10) lines.push({ reason: `${m} focused minutes`, amount: Math.floor(m / 10) });
  const h = Math.floor(m / 60);
  if (h > 0) lines.push({ reason: h === 1 ? "A full hour of focus" : `${h} full hours of focus`, amount: 5 * h });
  if (m >= 10 && tasksTotal >= 2 && tasksDone === tasksTotal) lines.push({ reason: "Finished every to-do", amount: 3 });
  if (m >= 10 && firstSessionToday) lines.push({ reason: "First session today", amount: 2 });
  return lines;
}

export function totalOf(lines: readonly RewardLine[]): number {
  return lines.reduce((sum, line) => sum + line.amount, 0);
}

/** The live estimate while focusing: the minute and hour bones, without the bonuses. */
export function estimateBones(focusedMinutes: number): number {
  const m = rewardedMinutes(focusedMinutes);
  return Math.floor(m / 10) + 5 * Math.floor(m / 60);
}

export const levelTitles = [
  "Moxelkin",
  "Study Buddy",
  "Good Scholar",
  "Bookworm Moxel",
  "Library Hound",
  "Lab Retriever",
  "Thesis Terrier",
  "Professor Moxel",
  "Dean of Dogs",
] as const;

/** Total focused minutes at which level L begins (level 1 at 0). */
export function levelThreshold(level: number): number {
  return 30 * level * (level - 1);
}

export interface LevelInfo {
  level: number;
  title: string;
  /** 0..1 within the level. */
  progress: number;
  minutesToNext: number;
  nextTitle: string;
}

function titleOf(level: number): string {
  return levelTitles[Math.min(Math.max(level, 1) - 1, levelTitles.length - 1)]!;
}

/** The level of `minutes` total focused minutes (a real number). */
export function levelFor(minutes: number): LevelInfo {
  const total = Math.max(0, minutes);
  // Solving 30 L (L − 1) ≤ total gives the estimate; the loops absorb floating-point edges.
  let level = Math.max(1, Math.floor((1 + Math.sqrt(1 + (4 * total) / 30)) / 2));
  while (levelThreshold(level + 1) <= total) level += 1;
  while (level > 1 && levelThreshold(level) > total) level -= 1;
  const from = levelThreshold(level);
  const to = levelThreshold(level + 1);
  return {
    level,
    title: titleOf(level),
    progress: (total - from) / (to - from),
    minutesToNext: to - total,
    nextTitle: titleOf(level + 1),
  };
}

export interface BadgeContext {
  /** This session's whole focused minutes. */
  minutes: number;
  startHour: number;
  endHour: number;
  tasksDone: number;
  /** Finished sessions including this one. */
  finishedSessions: number;
  /** Total focused minutes including this session. */
  totalMinutes: number;
  /** Local dates from this week's Monday to today that already have done study minutes. */
  studiedDays: readonly string[];
  /** Today's local date. */
  today: string;
}

export interface Badge {
  key: string;
  name: string;
  description: string;
  bones: number;
  earned: (c: BadgeContext) => boolean;
}

/**
 * The distinct days studied this week. Today joins the set when this session logs a minute; a day
 * that already had study counts once however it got there.
 */
export function daysStudiedThisWeek(c: Pick<BadgeContext, "studiedDays" | "today" | "minutes">): number {
  const days = new Set(c.studiedDays);
  if (c.minutes >= 1) days.add(c.today);
  return days.size;
}

export const badgeCatalogue: readonly Badge[] = [
  { key: "first-session", name: "First steps", description: "Finish your first focus session", bones: 5, earned: (c) => c.finishedSessions >= 1 && c.minutes >= 10 },
  { key: "hour-power", name: "Hour of power", description: "Focus for a full hour in one session", bones: 10, earned: (c) => c.minutes >= 60 },
  { key: "marathon", name: "Marathon", description: "Two hours in one session", bones: 20, earned: (c) => c.minutes >= 120 },
  { key: "early-bird", name: "Early bird", description: "Start a 20+ minute session before 8 am", bones: 8, earned: (c) => c.startHour < 8 && c.minutes >= 20 },
  { key: "night-owl", name: "Night owl", description: "Finish a 20+ minute session after 10 pm", bones: 8, earned: (c) => (c.endHour >= 22 || c.endHour < 4) && c.minutes >= 20 },
  { key: "list-crusher", name: "List crusher", description: "Tick off 5 to-dos in one session", bones: 10, earned: (c) => c.tasksDone >= 5 },
  { key: "steady-week", name: "Steady week", description: "Study on 5 different days in one week", bones: 15, earned: (c) => daysStudiedThisWeek(c) >= 5 },
  { key: "regular", name: "Regular", description: "Finish 10 focus sessions", bones: 15, earned: (c) => c.finishedSessions >= 10 },
  { key: "ten-hours", name: "Ten-hour club", description: "10 hours of focus in total", bones: 25, earned: (c) => c.totalMinutes >= 600 },
  { key: "habit", name: "Creature of habit", description: "Finish 50 focus sessions", bones: 50, earned: (c) => c.finishedSessions >= 50 },
  { key: "fifty-hours", name: "Half-century", description: "50 hours of focus in total", bones: 75, earned: (c) => c.totalMinutes >= 3000 },
  { key: "centurion", name: "Centurion", description: "100 hours of focus in total", bones: 150, earned: (c) => c.totalMinutes >= 6000 },
];

/** The badges not yet owned whose condition holds, in catalogue order. */
export function earnedBadges(context: BadgeContext, owned: ReadonlySet<string>): Badge[] {
  return badgeCatalogue.filter((b) => !owned.has(b.key) && b.earned(context));
}

/** The reward line a newly earned badge adds. */
export function badgeLine(badge: Pick<Badge, "name" | "bones">): RewardLine {
  return { reason: `Badge: ${badge.name}`, amount: badge.bones };
}
