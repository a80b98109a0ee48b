// Edits a download set aside are safe in a copy on this device, but a copy nobody hears of is as
// good as lost: the student is told where it is, with a way there.
import { useEffect } from "react";
import { CONFLICT_EVENT, conflictCopyNotice } from "../../cloud";
import { useNavigation } from "../../context";
import { useToast } from "../../ui";

export function useConflictNotice(enabled: boolean): void {
  const toast = useToast();
  const { navigate } = useNavigation();
  useEffect(() => {
    if (!enabled) return;
    const onConflict = (event: Event) => {
      const key = (event as CustomEvent<unknown>).detail;
      toast.show(conflictCopyNotice(typeof key === "string" ? key : ""), {
        action: { label: "Show", run: () => navigate({ name: "settings", section: "account" }) },
      });
    };
    window.addEventListener(CONFLICT_EVENT, onConflict);
    return () => window.removeEventListener(CONFLICT_EVENT, onConflict);
  }, [enabled, toast, navigate]);
}
