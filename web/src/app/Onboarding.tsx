import { useState } from "react";
import { CompanionFigure } from "../shared/companion/CompanionFigure";
import { errorMessage } from "../data/errors";
import { Button } from "../ui/controls";
import { useToast } from "../ui/Toasts";
import { useSettings } from "../context";

/** The first start. The guided set-up arrives in a coming update; until then this starts the app. */
export function Onboarding() {
  const { settings, updateSettings } = useSettings();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const start = async () => {
    setBusy(true);
    try {
      await updateSettings("onboarding", { ...settings.onboarding, completedAt: new Date().toISOString().slice(0, 19) + "Z" });
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
      setBusy(false);
    }
  };
  return (
    <div className="onboarding">
      <div className="panel panel-pad onboarding-card">
        <CompanionFigure mood="happy" coat={settings.companion.coat} size={140} title={settings.companion.name} />
        <h1 className="display">Welcome to Quillbee</h1>
        <p className="muted">Your calm study companion: courses, deadlines, grades, focus sessions and flashcards.</p>
        <Button variant="primary" size="lg" busy={busy} onClick={start}>
          Get started
        </Button>
      </div>
    </div>
  );
}
