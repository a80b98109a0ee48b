// One study-log dialog for the whole app: any screen can log study time, mark a planned block done or
// start a focus session for it, without each keeping a dialog of its own.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import type { StudySession } from "../../data/entities";
import { useFocus } from "../focus";
import { StudyLogDialog } from "./StudyLogDialog";

export interface StudyStart {
  title: string;
  courseId: number | null;
  /** The planned session the focus session works on, if any. */
  session?: Pick<StudySession, "id"> | null;
}

export interface StudyLogValue {
  /** Always null: a running session is the focus context's. */
  running: null;
  start: (s: StudyStart) => Promise<void>;
  /** Opens the dialog; for a planned session, prefilled from it. */
  openLogger: (session?: StudySession | null) => void;
}

const StudyLogContext = createContext<StudyLogValue | null>(null);

export function useStudyLog(): StudyLogValue {
  const value = useContext(StudyLogContext);
  if (!value) throw new Error("useStudyLog outside provider");
  return value;
}

export function StudyLogProvider({ children }: { children?: ReactNode }) {
  const { quickStart } = useFocus();
  const [open, setOpen] = useState(false);
  const [session, setSession] = useState<StudySession | null>(null);
  const start = useCallback(
    async ({ title, courseId, session: planned }: StudyStart) => {
      await quickStart({ title, courseId, plannedSessionId: planned?.id ?? null });
    },
    [quickStart],
  );
  const openLogger = useCallback((s?: StudySession | null) => {
    setSession(s ?? null);
    setOpen(true);
  }, []);
  const value = useMemo<StudyLogValue>(() => ({ running: null, start, openLogger }), [start, openLogger]);
  return (
    <StudyLogContext.Provider value={value}>
      {children}
      <StudyLogDialog open={open} onClose={() => setOpen(false)} session={session} />
    </StudyLogContext.Provider>
  );
}
