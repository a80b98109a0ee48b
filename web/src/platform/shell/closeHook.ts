// Closing the desktop window must not lose the edit typed a moment before: editors save a little
// after the last change, and the window would otherwise go first. On every way of closing (the
// close button, Ctrl+Q, a signal) the window calls the function installed here, and closes once it
// resolves, or after a short wait of its own when the page does not answer.


/** The name under which the window finds the function (window_close.cpp). */
export const BEFORE_CLOSE = "__quillbeeBeforeClose";

/**
 * Where the page's unsaved work is: the editors' pending saves and the writes under way. The data
 * layer supplies it (the platform sits below the data layer and knows nothing of editors).
 */
export interface SaveActivity {
  /** Starts every pending save; may settle once they are done. */
  flush: () => void | Promise<void>;
  /** Writes under way. */
  pending: () => number;
  subscribe: (listener: () => void) => () => void;
}

/** Resolves once every pending save has been written (or has failed) and no write is under way. */
export async function settleSaves(saves: SaveActivity): Promise<void> {
  try {
    await saves.flush();
  } catch {
    // a failed save is reported where it happened; closing goes on
  }
  await new Promise<void>((done) => {
    const check = () => {
      if (saves.pending() > 0) return;
      stop();
      done();
    };
    const stop = saves.subscribe(check);
    check();
  });
}

type CloseTarget = Record<string, unknown>;

/** Gives the window its way to ask the page to save before it closes. */
export function installCloseHook(target: CloseTarget, saves: SaveActivity): void {
  target[BEFORE_CLOSE] = () => settleSaves(saves);
}
