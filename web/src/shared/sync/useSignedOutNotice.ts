// A sign-out the student did not ask for (the account's data was deleted from another device) is
// told in a toast, wherever the student is, with a way to the account's settings.
import { useEffect } from "react";
import { SIGNED_OUT_EVENT } from "../../cloud";
import { useNavigation } from "../../context";
import { useToast } from "../../ui";

export function useSignedOutNotice(enabled: boolean): void {
  const toast = useToast();
  const { navigate } = useNavigation();
  useEffect(() => {
    if (!enabled) return;
    const onSignedOut = (event: Event) => {
      const notice = (event as CustomEvent<unknown>).detail;
      if (typeof notice !== "string" || !notice) return;
      toast.show(notice, { action: { label: "Show", run: () => navigate({ name: "settings", section: "account" }) } });
    };
    window.addEventListener(SIGNED_OUT_EVENT, onSignedOut);
    return () => window.removeEventListener(SIGNED_OUT_EVENT, onSignedOut);
  }, [enabled, toast, navigate]);
}
