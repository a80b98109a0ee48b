// Home's reads: everything the day and the cards need in one query, the feed and the flashcards due
// in their own. The page calls every one of them (and the streak's) before it renders anything that
// waits on data, so they all go out together when Home opens instead of one after another. A move to
// Home starts the day's read, the feed's and the flashcards due at the click (`readHomeAhead`): they
// are answered while the page renders, and its mount takes them instead of reading again.
import { aheadRead, useQuery } from "../../data";
import {
  listAllCategories,
  listAssignments,
  listEvents,
  listSessionWork,
  listStudySessions,
  listStudyTopics,
  recentActivity,
  reviewSummary,
  studyMinutesByDay,
} from "../../data/entities";
import { addDays, weekStart } from "../../lib/dates";
import { RHYTHM_DAYS } from "../../engines/home/homeDerive";

export const HOME_KEYS = ["assignments", "events", "study_sessions", "study_topics", "grade_categories", "courses"] as const;
export const ACTIVITY_LIMIT = 6;
export const FLASHCARD_KEYS = ["flashcard_decks", "flashcards", "flashcard_reviews", "courses"] as const;

const homeDay = aheadRead("home", HOME_KEYS, (today: string) => async () => {
  const monday = weekStart(today);
  const rhythmFrom = addDays(today, -(RHYTHM_DAYS - 1));
  // One read covers both the Monday-to-Sunday week and the 28 days ending today.
  const from = rhythmFrom < monday ? rhythmFrom : monday;
  const [assignments, events, sessions, work, minutesByDay, topics, categories] = await Promise.all([
    // Home shows open work and the grades of the courses in use: the finished work of archived
    // courses would be years of rows that change none of its figures.
    listAssignments({ openOrCurrent: true }),
    listEvents(today, today),
    // Whole rows only for today's blocks; the planner's window (yesterday to 60 days ahead) is
    // read as the few columns it counts.
    listStudySessions(today, today),
    listSessionWork(addDays(today, -1), addDays(today, 60)),
    studyMinutesByDay(from, addDays(monday, 6)),
    listStudyTopics(),
    listAllCategories(),
  ]);
  return { assignments, events, sessions, work, minutesByDay, topics, categories };
});
const activity = aheadRead("home-activity", ["activity"], () => () => recentActivity(ACTIVITY_LIMIT));
const flashcardsDue = aheadRead("home-flashcards", FLASHCARD_KEYS, (newPerDay: number) => () => reviewSummary(newPerDay));

/** Starts Home's reads for `today` ahead of its render (a move to Home). */
export function readHomeAhead(today: string, newPerDay: number): void {
  homeDay.start(today);
  activity.start();
  flashcardsDue.start(newPerDay);
}

export function useHomeData(today: string) {
  return useQuery(homeDay.keys, homeDay.read(today), [today], homeDay.useTaken(today));
}

export function useRecentActivity() {
  return useQuery(activity.keys, activity.read(), [], activity.useTaken());
}

export function useFlashcardsDue(newPerDay: number) {
  return useQuery(flashcardsDue.keys, flashcardsDue.read(newPerDay), [newPerDay], flashcardsDue.useTaken(newPerDay));
}
