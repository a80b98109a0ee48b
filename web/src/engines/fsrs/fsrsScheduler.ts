// The FSRS-5 spaced-repetition scheduler with short learning steps. Pure: the card, the rating, the
// moment and the target retention come in as arguments. Units: stability and intervals in days
// (fractional for minute steps), steps in minutes, times as ISO UTC texts with milliseconds so that
// every stored due time compares as text in one form.

export type Rating = 1 | 2 | 3 | 4;
export const AGAIN: Rating = 1;
export const HARD: Rating = 2;
export const GOOD: Rating = 3;
export const EASY: Rating = 4;
export const RATINGS: readonly Rating[] = [AGAIN, HARD, GOOD, EASY];
export const RATING_NAMES: Readonly<Record<Rating, string>> = { 1: "Again", 2: "Hard", 3: "Good", 4: "Easy" };

export type CardPhase = "new" | "learning" | "review" | "relearning";

/** The published FSRS-5 default parameters w0 … w18. */
export const FSRS5_WEIGHTS: readonly number[] = [
  0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604, 0.0046, 1.54575, 0.1192, 1.01925, 1.9395, 0.11, 0.29605,
  2.2698, 0.2315, 2.9898, 0.51655, 0.6621,
];
export const DECAY = -0.5;
/** Chosen with the decay so that retrievability is exactly 0.9 after S days. */
export const FACTOR = 19 / 81;
export const LEARNING_STEPS_MIN: readonly number[] = [1, 10];
export const RELEARNING_STEPS_MIN: readonly number[] = [10];
export const MAX_INTERVAL_DAYS = 3650;
/** An Easy that graduates a learning card waits at least this long. */
const EASY_GRADUATION_MIN_DAYS = 2;

const MS_PER_MINUTE = 60_000;
const MS_PER_DAY = 86_400_000;
const MINUTES_PER_DAY = 1440;

const w = FSRS5_WEIGHTS as readonly [number, ...number[]];
const weight = (i: number): number => w[i]!;

/** What the scheduler reads of a card (a stored flashcard row has all of it). */
export interface SchedulableCard {
  phase: CardPhase;
  stability: number | null;
  difficulty: number | null;
  step: number;
  reps: number;
  lapses: number;
  lastReview: string | null;
}

export interface CardSchedule {
  phase: CardPhase;
  step: number;
  stability: number;
  difficulty: number;
  reps: number;
  lapses: number;
  /** ISO UTC, milliseconds. */
  lastReview: string;
  /** ISO UTC, milliseconds. */
  dueAt: string;
  /** Days; minute steps as fractions of a day. */
  intervalDays: number;
}

const clamp = (x: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, x));

/** Probability of recall after `elapsedDays` for a memory of stability `stability` (days). */
export function retrievability(elapsedDays: number, stability: number): number {
  return Math.pow(1 + (FACTOR * Math.max(0, elapsedDays)) / stability, DECAY);
}

/** Whole days until recall falls to `retention`, held to 1 … 3650. */
export function nextIntervalDays(stability: number, retention: number): number {
  const days = Math.round((stability / FACTOR) * (Math.pow(retention, 1 / DECAY) - 1));
  return clamp(days, 1, MAX_INTERVAL_DAYS);
}

export function initialStability(rating: Rating): number {
  return Math.max(0.1, weight(rating - 1));
}

export function initialDifficulty(rating: Rating): number {
  return clamp(weight(4) - Math.exp(weight(5) * (rating - 1)) + 1, 1, 10);
}

/** Difficulty after a rating: a linear step, then a small pull back towards an Easy first rating's. */
export function nextDifficulty(difficulty: number, rating: Rating): number {
  const stepped = difficulty - (weight(6) * (rating - 3) * (10 - difficulty)) / 9;
  return clamp(weight(7) * initialDifficulty(EASY) + (1 - weight(7)) * stepped, 1, 10);
}

/** Stability after a successful review (Hard, Good or Easy) at recall probability `r`. */
export function successStability(difficulty: number, stability: number, r: number, rating: Rating): number {
  const hardPenalty = rating === HARD ? weight(15) : 1;
  const easyBonus = rating === EASY ? weight(16) : 1;
  return (
    stability *
    (1 +
      Math.exp(weight(8)) *
        (11 - difficulty) *
        Math.pow(stability, -weight(9)) *
        (Math.exp(weight(10) * (1 - r)) - 1) *
        hardPenalty *
        easyBonus)
  );
}

/** Stability after a lapse (Again on a review card); never above the stability before it. */
export function lapseStability(difficulty: number, stability: number, r: number): number {
  return Math.min(
    stability,
    weight(11) * Math.pow(difficulty, -weight(12)) * (Math.pow(stability + 1, weight(13)) - 1) * Math.exp(weight(14) * (1 - r)),
  );
}

/** Stability after a rating within the same day (learning and relearning steps). */
export function shortTermStability(stability: number, rating: Rating): number {
  return stability * Math.exp(weight(17) * (rating - 3 + weight(18)));
}

/**
 * Days since the last review, as a fraction: a card reviewed 36 hours ago has 1.5 elapsed days.
 * Whole calendar days would treat a card seen late last night like one seen a day earlier.
 */
export function elapsedDays(lastReview: string | null, now: Date): number {
  if (!lastReview) return 0;
  const at = Date.parse(lastReview);
  return Number.isNaN(at) ? 0 : (now.getTime() - at) / MS_PER_DAY;
}

function isNew(card: SchedulableCard): boolean {
  return card.phase === "new" || card.stability === null || card.difficulty === null;
}

interface Outcome {
  phase: CardPhase;
  step: number;
  stability: number;
  difficulty: number;
  lapses: number;
  due: { minutes: number } | { days: number };
}

function outcomeFor(card: SchedulableCard, rating: Rating, now: Date, retention: number): Outcome {
  const lapses = card.lapses;
  if (isNew(card)) {
    const stability = initialStability(rating);
    const difficulty = initialDifficulty(rating);
    const [first, second] = LEARNING_STEPS_MIN as [number, number];
    const learning = (step: number, minutes: number): Outcome => ({ phase: "learning", step, stability, difficulty, lapses, due: { minutes } });
    switch (rating) {
      case AGAIN:
        return learning(0, first);
      case HARD:
        return learning(0, (first + second) / 2);
      case GOOD:
        return learning(1, second);
      case EASY:
        return { phase: "review", step: 0, stability, difficulty, lapses, due: { days: nextIntervalDays(stability, retention) } };
    }
  }

  const stability = card.stability!;
  const difficulty = card.difficulty!;
  const nextD = nextDifficulty(difficulty, rating);

  if (card.phase === "learning" || card.phase === "relearning") {
    const steps = card.phase === "learning" ? LEARNING_STEPS_MIN : RELEARNING_STEPS_MIN;
    const nextS = shortTermStability(stability, rating);
    const stay = (step: number, minutes: number): Outcome => ({ phase: card.phase, step, stability: nextS, difficulty: nextD, lapses, due: { minutes } });
    const last = steps.length - 1;
    const step = Math.max(0, card.step);
    if (rating === AGAIN) return stay(0, steps[0]!);
    if (rating === HARD) {
      const current = steps[Math.min(step, last)]!;
      const next = steps[step + 1];
      return stay(step, next === undefined ? current * 1.5 : (current + next) / 2);
    }
    if (rating === GOOD && step + 1 <= last) return stay(step + 1, steps[step + 1]!);
    const days = nextIntervalDays(nextS, retention);
    return {
      phase: "review",
      step: 0,
      stability: nextS,
      difficulty: nextD,
      lapses,
      due: { days: rating === EASY ? Math.max(days, EASY_GRADUATION_MIN_DAYS) : days },
    };
  }

  const r = retrievability(elapsedDays(card.lastReview, now), stability);
  if (rating === AGAIN) {
    return {
      phase: "relearning",
      step: 0,
      stability: lapseStability(difficulty, stability, r),
      difficulty: nextD,
      lapses: lapses + 1,
      due: { minutes: RELEARNING_STEPS_MIN[0]! },
    };
  }
  const intervalFor = (g: Rating) => nextIntervalDays(successStability(difficulty, stability, r, g), retention);
  const hard = intervalFor(HARD);
  // Each better rating waits at least a day longer than the one below it, so the buttons never
  // offer two ratings with the same outcome (the rounding of two close stabilities could).
  const good = Math.max(intervalFor(GOOD), hard + 1);
  const easy = Math.max(intervalFor(EASY), good + 1);
  const days = Math.min(rating === HARD ? hard : rating === GOOD ? good : easy, MAX_INTERVAL_DAYS);
  return { phase: "review", step: 0, stability: successStability(difficulty, stability, r, rating), difficulty: nextD, lapses, due: { days } };
}

/** The card's schedule after `rating` at `now`. */
export function scheduleCard(card: SchedulableCard, rating: Rating, now: Date, retention: number): CardSchedule {
  const o = outcomeFor(card, rating, now, retention);
  const intervalDays = "minutes" in o.due ? o.due.minutes / MINUTES_PER_DAY : o.due.days;
  const dueMs = "minutes" in o.due ? o.due.minutes * MS_PER_MINUTE : o.due.days * MS_PER_DAY;
  return {
    phase: o.phase,
    step: o.step,
    stability: o.stability,
    difficulty: o.difficulty,
    reps: card.reps + 1,
    lapses: o.lapses,
    lastReview: now.toISOString(),
    dueAt: new Date(now.getTime() + dueMs).toISOString(),
    intervalDays,
  };
}

/** The four outcomes, Again to Easy, for the rating buttons. */
export function previewRatings(card: SchedulableCard, now: Date, retention: number): Record<Rating, CardSchedule> {
  return {
    1: scheduleCard(card, AGAIN, now, retention),
    2: scheduleCard(card, HARD, now, retention),
    3: scheduleCard(card, GOOD, now, retention),
    4: scheduleCard(card, EASY, now, retention),
  };
}

/** Recall probability now, or null for a card that has no memory yet. */
export function predictedRecall(card: Pick<SchedulableCard, "stability" | "lastReview">, now: Date): number | null {
  if (card.stability === null || card.stability === undefined || !card.lastReview) return null;
  return retrievability(elapsedDays(card.lastReview, now), card.stability);
}

/** A button's short text for an interval: "1 min", "6 min", "3 h", "16 d", "4 mo", "1.1 y", "10 y". */
export function intervalLabel(days: number): string {
  const minutes = Math.round(days * MINUTES_PER_DAY);
  if (minutes < 60) return `${Math.max(1, minutes)} min`;
  if (minutes < MINUTES_PER_DAY) return `${Math.round(minutes / 60)} h`;
  if (days < 30) return `${Math.round(days)} d`;
  if (days < 365) return `${Math.round(days / 30)} mo`;
  const years = days / 365;
  const text = days < MAX_INTERVAL_DAYS ? (Math.round(years * 10) / 10).toFixed(1).replace(/\.0$/, "") : String(Math.round(years));
  return `${text} y`;
}
