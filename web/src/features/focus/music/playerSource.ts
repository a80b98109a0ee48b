// What the Music panel needs of a player, whichever edition it runs in.
import type { PlayerStatus } from "../../../platform";

export type PlayerAction = "playpause" | "next" | "previous" | "volume" | "play_uri" | "open";

export interface PlayerSource {
  edition: "desktop" | "web";
  status(): Promise<PlayerStatus>;
  /** Answers the status after the action. */
  control(action: PlayerAction, value?: string | number | null): Promise<PlayerStatus>;
  /** Web: makes sure the in-browser player exists, inside the click that asks to play. */
  ensureBrowserPlayer?(): void;
  /** Web: starts loading the in-browser player's script (failures ignored). */
  preload?(): void;
}
