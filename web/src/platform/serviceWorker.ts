// The web edition's service worker "/sw.js": registered after start-up where the browser has
// service workers, and a waiting new version handed to the page so it can offer the update.

export interface WaitingWorker {
  /** Asks the waiting worker to take over; the page reloads once it controls the page. */
  activate(): void;
}

/** Registers the worker; `onWaiting` hears of each new version that is installed and waiting. */
export async function registerServiceWorker(
  onWaiting: (worker: WaitingWorker) => void,
  nav: Navigator = navigator,
  reload: () => void = () => window.location.reload(),
): Promise<void> {
  const container = nav.serviceWorker;
  if (!container) return;
  let registration: ServiceWorkerRegistration;
  try {
    registration = await container.register("/sw.js", { scope: "/" });
  } catch (e) {
    console.error("The offline support could not be installed", e);
    return;
  }
  let reloading = false;
  const offer = (worker: ServiceWorker) => {
    onWaiting({
      activate() {
        container.addEventListener("controllerchange", () => {
          if (reloading) return;
          reloading = true;
          reload();
        });
        worker.postMessage({ type: "SKIP_WAITING" });
      },
    });
  };
  // A worker that waits already, from an earlier visit; only an update waits while a worker controls the page.
  if (registration.waiting && container.controller) offer(registration.waiting);
  registration.addEventListener("updatefound", () => {
    const installing = registration.installing;
    if (!installing) return;
    installing.addEventListener("statechange", () => {
      if (installing.state === "installed" && container.controller) offer(installing);
    });
  });
}

export const UPDATE_BAR_TEXT = "A new version of Quillbee is ready — tap to update";

/** The update bar: one button appended to the page. */
export function showUpdateBar(worker: WaitingWorker, doc: Document = document): HTMLButtonElement {
  const existing = doc.querySelector<HTMLButtonElement>("button.update-bar");
  existing?.remove();
  const bar = doc.createElement("button");
  bar.type = "button";
  bar.className = "update-bar";
  bar.textContent = UPDATE_BAR_TEXT;
  bar.addEventListener("click", () => worker.activate());
  doc.body.appendChild(bar);
  return bar;
}
