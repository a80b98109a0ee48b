// The desktop edition's player: the local Spotify app through the native commands.
import { native, type PlayerStatus } from "../../../platform";
import type { PlayerSource } from "./playerSource";

export function desktopPlayerSource(bridge: Pick<typeof native, "spotifyStatus" | "spotifyControl"> = native): PlayerSource {
  return {
    edition: "desktop",
    status: () => bridge.spotifyStatus(),
    // The command takes the value as text ("80" for a volume).
    control: async (action, value) => (await bridge.spotifyControl(action, value === undefined || value === null ? null : String(value))) as PlayerStatus,
  };
}
