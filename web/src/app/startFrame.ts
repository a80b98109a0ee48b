// The frame app.html paints before any of the application's script runs (the sidebar, the tab bar
// and Home's header and skeleton), and the record that lets public/start-frame.js show it with the
// user's look at the next start. The record holds only presentation: the document root's appearance
// marks and classes, and whether the application itself (not the onboarding) was on screen.
import type { AppearanceMarks } from "./appearance";
import { safeLocalStorage } from "../lib/browserStorage";

export const START_FRAME_KEY = "quillbee.start-frame";
const FRAME_SELECTOR = ".start-frame";

export interface StartFrameRecord extends AppearanceMarks {
  /** The document root's classes (the edition's, the title bar's), which the layout depends on. */
  classes: string[];
  /** The last start showed the application's frame (after the onboarding), so the next may paint it. */
  shell: boolean;
}

/** Keeps what the next start paints first; a storage that refuses (private mode, full) costs only that. */
export function rememberStartFrame(record: StartFrameRecord, storage: Storage | null = safeLocalStorage()): void {
  try {
    storage?.setItem(START_FRAME_KEY, JSON.stringify(record));
  } catch {
    // the next start paints nothing before its script, as without a record
  }
}

/** Whether the page's frame is what the window shows now (before the application's first render). */
export function startFrameShown(doc: Document = document): boolean {
  return doc.documentElement.getAttribute("data-start-frame") === "shell" && doc.querySelector(FRAME_SELECTOR) !== null;
}

/**
 * Removes the page's frame once the application has put its first content into `root`. The style
 * sheet already hides the frame from that moment; removing it keeps its copies of the sidebar out of
 * the document. The observer's callback runs before the next paint, so nothing is ever seen between.
 */
export function takeOverStartFrame(root: HTMLElement, doc: Document = document): void {
  const frame = doc.querySelector(FRAME_SELECTOR);
  if (!frame) return;
  if (root.firstChild) {
    frame.remove();
    return;
  }
  const observer = new MutationObserver(() => {
    if (!root.firstChild) return;
    observer.disconnect();
    frame.remove();
  });
  observer.observe(root, { childList: true });
}
