// The banner that offers to install the web edition as an application, while the browser holds an
// install offer, the page is not already installed and the user has not said "Not now".

import { Download, X } from "lucide-react";
import { useEffect, useState, useSyncExternalStore } from "react";
import {
  heldInstallOffer,
  installDismissed,
  onInstallOfferChange,
  promptInstall,
  rememberInstallDismissed,
  runsAsInstalledApp,
} from "../../platform";
import { Button, IconButton } from "../../ui";
import { bannerRoomHeld, onBannerRoomChange } from "./bannerRoom";
import "./web.css";

export function InstallBanner() {
  const offer = useSyncExternalStore(onInstallOfferChange, heldInstallOffer, () => null);
  const roomHeld = useSyncExternalStore(onBannerRoomChange, bannerRoomHeld, () => false);
  const [dismissed, setDismissed] = useState(() => installDismissed());
  const [installed, setInstalled] = useState(() => runsAsInstalledApp());

  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(display-mode: standalone)");
    const update = () => setInstalled(runsAsInstalledApp());
    query.addEventListener?.("change", update);
    return () => query.removeEventListener?.("change", update);
  }, []);

  if (!offer || installed || dismissed || roomHeld) return null;
  return (
    <div className="install-banner" role="dialog" aria-label="Install Quillbee">
      <img src="/icons/icon-192.png" width={40} height={40} alt="" />
      <div className="install-banner-text">
        <strong>Install Quillbee</strong>
        <span>Its own window, a Start menu / Dock icon, and offline use.</span>
      </div>
      <Button variant="primary" size="sm" icon={<Download size={14} aria-hidden />} onClick={() => void promptInstall()}>
        {" Install"}
      </Button>
      <IconButton
        label="Not now"
        size="sm"
        onClick={() => {
          setDismissed(true);
          rememberInstallDismissed();
        }}
      >
        <X size={14} aria-hidden />
      </IconButton>
    </div>
  );
}
