import { useContext } from "react";
import { SettingsContext } from "../../context/settings";
import { DEFAULT_SETTINGS } from "../../settings";
import type { EmptyMood } from "../../ui";
import { CompanionFigure } from "./CompanionFigure";

/** The companion above an empty state, dressed as configured; none while `companion.show` is off. */
export function EmptyStateCompanion({ mood, compact }: { mood: EmptyMood; compact: boolean }) {
  const companion = useContext(SettingsContext)?.settings.companion ?? DEFAULT_SETTINGS.companion;
  if (!companion.show) return null;
  return <CompanionFigure mood={mood} coat={companion.coat} wear={companion} size={compact ? 64 : 92} />;
}
