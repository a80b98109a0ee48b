// Home's two reads: everything the day and the cards need in one query, the feed in another.
import { useQuery } from "../../data";
import {
  listAllCategories,
  listAssignments,
  listEvents,
  listSessionWork,
  listStudySessions,
  listStudyTopics,
  recentActivity,
  studyMinutesByDay,
} from "../../data/entities";
import { addDays, weekStart } from "../../lib/dates";
import { RHYTHM_DAYS } from "../../engines/home/homeDerive";

export const HOME_KEYS = ["assignments", "events", "study_sessions", "study_topics", "grade_categories", "courses"] as const;
export const ACTIVITY_LIMIT = 6;

export function useHomeData(today: string) {
  return useQuery(
    HOME_KEYS,
    async () => {
      const monday = weekStart(today);
      const rhythmFrom = addDays(today, -(RHYTHM_DAYS - 1));
      // One read covers both the Monday-to-Sunday week and the 28 days ending today.
      const from = rhythmFrom < monday ? rhythmFrom : monday;
      const [assignments, events, sessions, work, minutesByDay, topics, categories] = await Promise.all([
        listAssignments(),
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
    },
    [today],
  );
}

export function useRecentActivity() {
  return useQuery(["activity"], () => recentActivity(ACTIVITY_LIMIT));
}
