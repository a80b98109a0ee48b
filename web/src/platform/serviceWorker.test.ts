import { afterEach, describe, expect, it, vi } from "vitest";
import { registerServiceWorker, showUpdateBar, UPDATE_BAR_TEXT, type WaitingWorker } from "./serviceWorker";

class FakeTarget extends EventTarget {}

function fakeWorker(state: string) {
  const worker = Object.assign(new FakeTarget(), { state, postMessage: vi.fn() });
  return worker;
}

function fakeContainer({ controlled, waiting }: { controlled: boolean; waiting?: ReturnType<typeof fakeWorker> }) {
  const registration = Object.assign(new FakeTarget(), { waiting: waiting ?? null, installing: null as ReturnType<typeof fakeWorker> | null });
  const container = Object.assign(new FakeTarget(), {
    controller: controlled ? {} : null,
    register: vi.fn(async () => registration),
  });
  return { container, registration, nav: { serviceWorker: container } as unknown as Navigator };
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("the service worker's registration", () => {
  it("registers /sw.js for the whole site", async () => {
    const { container, nav } = fakeContainer({ controlled: false });
    await registerServiceWorker(() => {}, nav);
    expect(container.register).toHaveBeenCalledWith("/sw.js", { scope: "/" });
  });

  it("does nothing where the browser has no service workers", async () => {
    await expect(registerServiceWorker(() => {}, {} as Navigator)).resolves.toBeUndefined();
  });

  it("offers an update that was installed while a worker controls the page, and reloads once it takes over", async () => {
    const { container, registration, nav } = fakeContainer({ controlled: true });
    const reload = vi.fn();
    const offers: WaitingWorker[] = [];
    await registerServiceWorker((w) => offers.push(w), nav, reload);
    const next = fakeWorker("installing");
    registration.installing = next;
    registration.dispatchEvent(new Event("updatefound"));
    next.state = "installed";
    next.dispatchEvent(new Event("statechange"));
    expect(offers).toHaveLength(1);

    offers[0]?.activate();
    expect(next.postMessage).toHaveBeenCalledWith({ type: "SKIP_WAITING" });
    container.dispatchEvent(new Event("controllerchange"));
    container.dispatchEvent(new Event("controllerchange"));
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("offers nothing on the first install (no worker controlled the page yet)", async () => {
    const { registration, nav } = fakeContainer({ controlled: false });
    const onWaiting = vi.fn();
    await registerServiceWorker(onWaiting, nav);
    const first = fakeWorker("installing");
    registration.installing = first;
    registration.dispatchEvent(new Event("updatefound"));
    first.state = "installed";
    first.dispatchEvent(new Event("statechange"));
    expect(onWaiting).not.toHaveBeenCalled();
  });

  it("offers a version that was already waiting", async () => {
    const { nav } = fakeContainer({ controlled: true, waiting: fakeWorker("installed") });
    const onWaiting = vi.fn();
    await registerServiceWorker(onWaiting, nav);
    expect(onWaiting).toHaveBeenCalledTimes(1);
  });
});

describe("the update bar", () => {
  it("is one button with its text that activates the waiting version", () => {
    const activate = vi.fn();
    showUpdateBar({ activate });
    const bar = showUpdateBar({ activate });
    expect(document.querySelectorAll("button.update-bar")).toHaveLength(1);
    expect(bar.textContent).toBe(UPDATE_BAR_TEXT);
    expect(UPDATE_BAR_TEXT).toBe("A new version of Quillbee is ready — tap to update");
    bar.click();
    expect(activate).toHaveBeenCalledTimes(1);
  });
});
