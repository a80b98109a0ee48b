// Runs something on the student's first press or key in the page. A browser may answer a request
// for a permission only once the student has answered a prompt of its own (Firefox's persistent
// storage), so such a request is made where the student is already acting, and nothing waits on it.

const GESTURES = ["pointerdown", "keydown"] as const;

/** Calls `run` once, on the first pointer press or key press in `target`; answers the undo. */
export function onFirstGesture(target: Pick<Window, "addEventListener" | "removeEventListener">, run: () => void): () => void {
  let done = false;
  const stop = () => {
    for (const type of GESTURES) target.removeEventListener(type, fire, true);
  };
  function fire() {
    if (done) return;
    done = true;
    stop();
    run();
  }
  for (const type of GESTURES) target.addEventListener(type, fire, true);
  return () => {
    done = true;
    stop();
  };
}
