// The live focus session as the app shell, Home and the Focus page share it.
export { FocusProvider, useFocus, focusTexts, CHECKPOINT_MS, type Celebration, type FocusValue, type FocusSetup, type QuickStart, type QuickStartOutcome } from "./FocusProvider";
export { FocusPill } from "./FocusPill";
export { playChime } from "./chime";
export { BoneIcon } from "./BoneIcon";
