// Whether a screen needs the whole window to itself, so the install banner stays away. Onboarding
// is one: its only way on is a button at the bottom right, where the banner floats. Kept apart from
// the banner so that the shell can say so without carrying the banner's look.

let holders = 0;
const listeners = new Set<() => void>();

function changed(): void {
  for (const listener of [...listeners]) listener();
}

/** Keeps the banner away until the answered release is called (calling it again does nothing). */
export function holdBannerRoom(): () => void {
  holders += 1;
  changed();
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holders -= 1;
    changed();
  };
}

export function bannerRoomHeld(): boolean {
  return holders > 0;
}

export function onBannerRoomChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}
