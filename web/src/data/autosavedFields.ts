// Fields shown over a stored record that save by themselves, with the editors' autosave: a change
// waits for the next one, and is flushed when the window loses focus, the page goes, or the fields
// unmount. The fields follow the stored record when it changes elsewhere, except where a change
// typed here has not been saved yet: that one wins, and its save is on the way.
import { useEffect, useRef, useState } from "react";
import { useAutosave, type Autosave } from "./autosave";

export interface AutosavedFields<T> {
  value: T;
  setValue: (value: T | ((current: T) => T)) => void;
  autosave: Autosave;
  /** Back to the stored record, dropping what was typed. */
  revert: () => void;
}

export interface AutosavedFieldsOptions<T> {
  /** A value that is refused is kept on screen but never saved. */
  valid: (value: T) => boolean;
  delay?: number;
  /** The stored record's identity: another record takes all its fields from the store. */
  recordKey: string | number;
}

export function useAutosavedFields<T extends object>(
  stored: T,
  save: (value: T) => Promise<unknown>,
  { valid, delay, recordKey }: AutosavedFieldsOptions<T>,
): AutosavedFields<T> {
  const [value, setValue] = useState<T>(stored);
  // Raising it takes the value on screen as saved.
  const [generation, setGeneration] = useState(0);
  const autosave = useAutosave(value, save, { delay, enabled: valid(value), baselineKey: generation });

  const current = useRef(value);
  current.current = value;
  const followed = useRef({ record: stored, key: recordKey });
  const storedText = JSON.stringify(stored);
  const { flush } = autosave;

  // The record is followed by its text: a re-read hands over a new object with the same fields.
  useEffect(() => {
    const record = JSON.parse(storedText) as T;
    const before = followed.current;
    followed.current = { record, key: recordKey };
    if (before.key !== recordKey) {
      // What was typed for the previous record goes to it before the fields move on.
      void flush();
      setValue(record);
      setGeneration((g) => g + 1);
      return;
    }
    const local = current.current as Record<string, unknown>;
    const previous = before.record as Record<string, unknown>;
    const next: Record<string, unknown> = { ...local };
    let unsaved = false;
    for (const [field, storedValue] of Object.entries(record)) {
      if (Object.is(local[field], previous[field])) next[field] = storedValue;
      else if (!Object.is(local[field], storedValue)) unsaved = true;
    }
    setValue(next as T);
    if (!unsaved) setGeneration((g) => g + 1);
  }, [storedText, recordKey, flush]);

  const revert = () => {
    setValue(followed.current.record);
    setGeneration((g) => g + 1);
  };

  return { value, setValue, autosave, revert };
}
