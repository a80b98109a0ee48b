import { Suspense, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, click, render, waitFor } from "../test/render";
import { heldLoad, preloadHeld } from "../test/heldLoad";
import { pageChunk } from "./pages";

/** A chunk whose load the test finishes; counts how often it was asked for and how often it mounted. */
function chunk() {
  const state = { loads: 0, mounts: 0 };
  function Draft() {
    const [text] = useState(() => `mount ${++state.mounts}`);
    return <p className="page">{text}</p>;
  }
  const held = heldLoad({ default: Draft });
  const load = () => {
    state.loads = held.loads() + 1;
    return held.load();
  };
  return { load, finish: held.finish, held, state };
}

const shown = (container: HTMLElement) => container.querySelector(".page")?.textContent ?? container.textContent;

afterEach(cleanup);

describe("a page from its own chunk", () => {
  it("renders at once, without the loading state, once preloaded", async () => {
    const c = chunk();
    const Page = pageChunk(c.load);
    await preloadHeld(Page, c.held);
    await Page.preload();
    const view = await render(
      <Suspense fallback={<p>Loading</p>}>
        <Page />
      </Suspense>,
    );
    expect(shown(view.container)).toBe("mount 1");
    expect(c.state.loads).toBe(1);
  });

  it("answers its load until the chunk has arrived, then that it is ready", async () => {
    const c = chunk();
    const Page = pageChunk(c.load);
    const first = Page.whenReady();
    expect(first).not.toBeNull();
    expect(Page.whenReady()).not.toBeNull();
    c.finish();
    await first;
    expect(Page.whenReady()).toBeNull();
    expect(c.state.loads).toBe(1);
  });

  it("keeps the page it mounted while loading once the chunk arrives (nothing mounts afresh)", async () => {
    const c = chunk();
    const Page = pageChunk(c.load);
    function Host() {
      const [, setTick] = useState(0);
      return (
        <>
          <button type="button" onClick={() => setTick((t) => t + 1)}>
            again
          </button>
          <Suspense fallback={<p>Loading</p>}>
            <Page />
          </Suspense>
        </>
      );
    }
    const view = await render(<Host />);
    expect(shown(view.container)).toContain("Loading");
    c.finish();
    await waitFor(() => shown(view.container) === "mount 1");
    await click(view.container.querySelector("button")!);
    expect(shown(view.container)).toBe("mount 1");
  });
});
