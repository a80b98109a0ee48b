// What the student has typed into the set-up form, shared with the to-do list: the first to-do
// creates the session from these values, and the form keeps them while that session appears.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useSettings } from "../../context";
import type { FocusSession } from "../../data/entities";
import { modeOf, type FocusModeKey } from "../../engines/focus";
import { useFocus } from "../../shared/focus";

export interface SetupValues {
  title: string;
  courseId: number | null;
  mode: FocusModeKey;
}

export interface SetupDraft {
  values: SetupValues;
  /** A change the student made: from then on a session read back never replaces the form. */
  change: (patch: Partial<SetupValues>) => void;
}

const SetupDraftContext = createContext<SetupDraft | null>(null);

export function useSetupDraft(): SetupDraft {
  const value = useContext(SetupDraftContext);
  if (!value) throw new Error("useSetupDraft outside provider");
  return value;
}

function valuesOf(session: FocusSession): SetupValues {
  return { title: session.title, courseId: session.courseId, mode: modeOf(session.mode).key };
}

export function SetupDraftProvider({ children }: { children?: ReactNode }) {
  const { settings } = useSettings();
  const { focus } = useFocus();
  const defaultMode = modeOf(settings.focus.mode).key;
  const draft = focus?.status === "setup" ? focus : null;
  const [values, setValues] = useState<SetupValues>(() => (draft ? valuesOf(draft) : { title: "", courseId: null, mode: defaultMode }));
  const touched = useRef(false);

  // A set-up session read back fills an untouched form (one left from an earlier visit). Once the
  // student has typed, what they typed stays: the session the first to-do creates carries it anyway.
  const draftId = draft?.id ?? null;
  useEffect(() => {
    if (!draft || touched.current) return;
    setValues(valuesOf(draft));
    // Only a different session is read in; its own later writes come from this form.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [draftId]);

  // A session that started takes the typed values with it; the next set-up begins afresh.
  const started = focus !== null && focus.status !== "setup";
  useEffect(() => {
    if (!started) return;
    touched.current = false;
    setValues({ title: "", courseId: null, mode: defaultMode });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [started]);

  const change = useCallback((patch: Partial<SetupValues>) => {
    touched.current = true;
    setValues((v) => ({ ...v, ...patch }));
  }, []);

  const value = useMemo(() => ({ values, change }), [values, change]);
  return <SetupDraftContext.Provider value={value}>{children}</SetupDraftContext.Provider>;
}
