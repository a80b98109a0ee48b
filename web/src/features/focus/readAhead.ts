// The den's recent rewards, which a move to the Focus page starts reading at the click, ahead of the
// page's render (app/pages).
import { startReadAhead, useReadAhead } from "../../data";
import { recentRewards, type RewardRow } from "../../data/entities";

export const RECENT_REWARDS = 6;

export const readRecentRewards = () => recentRewards(RECENT_REWARDS);

export function readFocusAhead(): void {
  startReadAhead("focus-rewards", "", ["rewards"], readRecentRewards);
}

export const useRecentRewardsAhead = () => useReadAhead<RewardRow[]>("focus-rewards", "");
