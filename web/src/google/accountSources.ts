// Where the mirror gets what the rest of the application owns: the Google token that the account's
// backend issues, the study sessions, and the planner's suggestions for the daily plan.
import { accessToken, forgetToken } from "../cloud/connections";
import { listStudySessions, listStudyTopics } from "../data/entities";
import { suggestStudyBlocks } from "../engines/planner/dailySuggestions";
import type { GoogleSyncSources } from "./syncRun";

/** A token from the account; a refresh drops the cached one first, so the backend issues a new one. */
export async function accountGoogleToken({ refresh }: { refresh: boolean }): Promise<string> {
  if (refresh) forgetToken("google");
  return accessToken("google");
}

export function accountGoogleSources(over: Partial<GoogleSyncSources> = {}): GoogleSyncSources {
  return {
    getAccessToken: accountGoogleToken,
    readStudySessions: listStudySessions,
    suggestStudy: async (input) => suggestStudyBlocks({ ...input, topics: await listStudyTopics() }),
    ...over,
  };
}
