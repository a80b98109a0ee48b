import { Suspense, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, click, render, waitFor } from "../test/render";
import { pageChunk } from "./pages";

/** A chunk whose load the test finishes; counts how often it was asked for. */
function chunk() {
  let finish = () => {};
  const state = { loads: 0, mounts: 0 };
  function Draft() {
    const [text] = useState(() => `mount ${++state.mounts}`);
    return <p className="page">{text}</p>;
  }
  const loaded = new Promise<{ default: typeof Draft }>((done) => (finish = () => done({ default: Draft })));
  const load = () => {
    state.loads += 1;
    return loaded;
  };
  return { load, finish: () => finish(), state };
}

const shown = (container: HTMLElement) => container.querySelector(".page")?.textContent ?? container.textContent;

afterEach(cleanup);

describe("a page from its own chunk", () => {
  it("renders at once, without the loading state, once preloaded", async () => {
    const c = chunk();
    const Page = pageChunk(c.load);
    const preloading = Page.preload();
    c.finish();
    await preloading;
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
