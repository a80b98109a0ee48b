// A sign-in the keyring could not take lasts only as long as the program: the student hears so once,
// rather than finding themselves signed out at the next start.
import { useEffect } from "react";
import { SESSION_IN_MEMORY_EVENT, SESSION_IN_MEMORY_TEXT, sessionKeptInMemory } from "../../cloud";
import { useToast } from "../../ui";

export function useSessionKeptNotice(enabled: boolean): void {
  const toast = useToast();
  useEffect(() => {
    if (!enabled) return;
    const tell = () => toast.show(SESSION_IN_MEMORY_TEXT);
    if (sessionKeptInMemory()) tell();
    window.addEventListener(SESSION_IN_MEMORY_EVENT, tell);
    return () => window.removeEventListener(SESSION_IN_MEMORY_EVENT, tell);
  }, [enabled, toast]);
}
