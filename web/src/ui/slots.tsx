// What the kit's pieces take from the application without knowing it: the attribute that lets a
// page header drag the window, and the picture above an empty state. The application fills the
// slots once, at the top of its tree; without a provider headers do not drag and empty states show
// only their text.
import { createContext, useContext, type ReactNode } from "react";

/** The mood of an empty state's picture. */
export type EmptyMood = "idle" | "rest" | "happy" | "study";

export interface KitSlots {
  /** Props for an element by which the window may be dragged; buttons inside it stay clickable. */
  dragRegion: () => Record<string, string>;
  /** The picture above an empty state's title. */
  emptyArt: (art: { mood: EmptyMood; compact: boolean }) => ReactNode;
}

export const NO_SLOTS: KitSlots = {
  dragRegion: () => ({}),
  emptyArt: () => null,
};

const KitContext = createContext<KitSlots>(NO_SLOTS);

export function KitProvider({ slots, children }: { slots: KitSlots; children?: ReactNode }) {
  return <KitContext.Provider value={slots}>{children}</KitContext.Provider>;
}

export function useKitSlots(): KitSlots {
  return useContext(KitContext);
}
