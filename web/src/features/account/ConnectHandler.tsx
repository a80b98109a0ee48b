// The web edition's handler of connect links ("?connect=<provider>", also opened by the desktop
// app) and of the provider's return to "/oauth/callback".

import { CheckCircle2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { connect, finishConnect, messageOf, PROVIDER_LABELS, type Provider } from "../../cloud";
import { useNavigation, useSettings } from "../../context";
import { Button, Modal, useToast } from "../../ui";

const CONNECT_TEXTS: Record<Provider, string> = {
  google:
    "You’ll sign in with Google. Quillbee adds its own calendars (one per course) and can only read and change events in those. It can see your other calendars’ names and colours, but not their events.",
  spotify: "You’ll sign in with Spotify. Quillbee can read your playlists; it can’t change anything.",
};

const toApp = () => history.replaceState(null, "", "/app");

export function ConnectHandler() {
  const toast = useToast();
  const { navigate } = useNavigation();
  const { settings, updateSettings } = useSettings();
  const [asking, setAsking] = useState<Provider | null>(null);
  const [busy, setBusy] = useState(false);
  const [doneFromApp, setDoneFromApp] = useState<Provider | null>(null);
  const ran = useRef(false);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;

  useEffect(() => {
    if (ran.current) return;
    ran.current = true;
    const wanted = new URLSearchParams(location.search).get("connect");
    if (wanted === "google" || wanted === "spotify") {
      setAsking(wanted);
      return;
    }
    void finishConnect().then(async (result) => {
      if (!result) return;
      const label = PROVIDER_LABELS[result.provider];
      if (!result.ok) {
        toast.show(result.message || "Couldn’t connect.", { tone: "error" });
        return;
      }
      const google = settingsRef.current.google;
      if (result.provider === "google" && !google.connected) {
        await updateSettings("google", { ...google, connected: true, lastError: null } as typeof google).catch(() => {});
      }
      if (result.fromApp) setDoneFromApp(result.provider);
      else {
        toast.show(`${label} connected`);
        navigate({ name: "settings", section: result.provider === "google" ? "calendar" : "account" });
      }
    });
  }, [toast, navigate, updateSettings]);

  const close = () => {
    setAsking(null);
    toApp();
  };

  return (
    <>
      <Modal
        open={asking !== null}
        size="narrow"
        title={asking ? `Connect ${PROVIDER_LABELS[asking]}?` : undefined}
        onClose={close}
        footer={
          <>
            <Button onClick={close}>Not now</Button>
            <Button
              variant="primary"
              busy={busy}
              onClick={async () => {
                if (!asking) return;
                setBusy(true);
                try {
                  await connect(asking);
                } catch (e) {
                  setBusy(false);
                  toast.show(messageOf(e), { tone: "error" });
                }
              }}
            >
              Continue
            </Button>
          </>
        }
      >
        {asking && <p>{CONNECT_TEXTS[asking]}</p>}
      </Modal>
      <Modal
        open={doneFromApp !== null}
        size="narrow"
        title={
          doneFromApp ? (
            <span className="connection-label">
              <CheckCircle2 size={18} className="text-green" aria-hidden /> {PROVIDER_LABELS[doneFromApp]} connected
            </span>
          ) : undefined
        }
        onClose={() => setDoneFromApp(null)}
        footer={
          <Button variant="primary" onClick={() => setDoneFromApp(null)}>
            Done
          </Button>
        }
      >
        <p>You can close this tab and go back to the Quillbee app. It’s connected there too.</p>
      </Modal>
    </>
  );
}
