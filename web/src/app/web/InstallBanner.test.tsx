import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { INSTALL_DISMISSED_KEY, listenForInstallOffer, resetInstallOfferForTests } from "../../platform";
import { cleanup, click, render } from "../../test/render";
import { holdBannerRoom } from "./bannerRoom";
import { InstallBanner } from "./InstallBanner";

let stopListening: () => void;

function offerInstall() {
  const event = new Event("beforeinstallprompt", { cancelable: true });
  const prompt = vi.fn(async () => undefined);
  Object.assign(event, { prompt, userChoice: Promise.resolve({ outcome: "accepted" }) });
  act(() => {
    window.dispatchEvent(event);
  });
  return { event, prompt };
}

const banner = () => document.querySelector('[role="dialog"][aria-label="Install Quillbee"]');

beforeEach(() => {
  localStorage.clear();
  window.history.replaceState(null, "", "/app");
  stopListening = listenForInstallOffer();
});

afterEach(async () => {
  await cleanup();
  stopListening();
  resetInstallOfferForTests();
});

describe("the install banner", () => {
  it("stays away while a screen holds the whole window, and comes once it lets go", async () => {
    const release = holdBannerRoom();
    await render(<InstallBanner />);
    offerInstall();
    expect(banner()).toBeNull();
    act(() => release());
    expect(banner()).not.toBeNull();
    act(() => release());
    expect(banner()).not.toBeNull();
  });

  it("shows once the browser offers an install, and the offer's default prompt is held back", async () => {
    await render(<InstallBanner />);
    expect(banner()).toBeNull();
    const { event } = offerInstall();
    expect(event.defaultPrevented).toBe(true);
    expect(banner()?.textContent).toContain("Its own window, a Start menu / Dock icon, and offline use.");
  });

  it("prompts, then drops the offer", async () => {
    await render(<InstallBanner />);
    const { prompt } = offerInstall();
    const install = [...document.querySelectorAll("button")].find((b) => b.textContent === " Install");
    await click(install ?? null);
    expect(prompt).toHaveBeenCalledTimes(1);
    expect(banner()).toBeNull();
  });

  it("hides for good after Not now, unless the address asks with ?install", async () => {
    const first = await render(<InstallBanner />);
    offerInstall();
    await click(document.querySelector('button[aria-label="Not now"]'));
    expect(banner()).toBeNull();
    expect(localStorage.getItem(INSTALL_DISMISSED_KEY)).toBe("1");
    await first.unmount();

    await render(<InstallBanner />);
    expect(banner()).toBeNull();
    await cleanup();

    window.history.replaceState(null, "", "/app?install=1");
    await render(<InstallBanner />);
    expect(banner()).not.toBeNull();
  });

  it("goes when the app is installed", async () => {
    await render(<InstallBanner />);
    offerInstall();
    act(() => {
      window.dispatchEvent(new Event("appinstalled"));
    });
    expect(banner()).toBeNull();
  });
});
