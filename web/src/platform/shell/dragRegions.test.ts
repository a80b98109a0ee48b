import { afterEach, describe, expect, it, vi } from "vitest";
import { installDragRegions, startsDrag } from "./dragRegions";

afterEach(() => {
  document.body.innerHTML = "";
});

describe("drag regions", () => {
  function page() {
    document.body.innerHTML = `
      <header data-quillbee-drag-region id="bar">
        <h1 id="title">Today</h1>
        <button id="button"><span id="icon">+</span></button>
        <a id="link" href="#x">Link</a>
        <input id="field" />
        <div data-quillbee-drag-region="false" id="off"><span id="inner">x</span></div>
      </header>
      <main id="content">text</main>`;
    return (id: string) => document.getElementById(id);
  }

  it.each([
    ["bar", true],
    ["title", true],
    ["button", false],
    ["icon", false],
    ["link", false],
    ["field", false],
    ["inner", false],
    ["content", false],
  ])("a press on #%s starts a drag: %s", (id, drags) => {
    expect(startsDrag(page()(id))).toBe(drags);
  });

  it("starts a drag on a primary press only, and stops listening when asked", () => {
    const byId = page();
    const start = vi.fn(async () => {});
    const stop = installDragRegions(start, document);
    const press = (id: string, init: MouseEventInit) => {
      const event = new MouseEvent("mousedown", { bubbles: true, cancelable: true, ...init });
      byId(id)!.dispatchEvent(event);
      return event;
    };
    expect(press("title", { button: 0, detail: 1 }).defaultPrevented).toBe(true);
    press("title", { button: 2, detail: 1 });
    press("title", { button: 0, detail: 2 });
    expect(press("button", { button: 0, detail: 1 }).defaultPrevented).toBe(false);
    expect(start).toHaveBeenCalledTimes(1);
    stop();
    press("title", { button: 0, detail: 1 });
    expect(start).toHaveBeenCalledTimes(1);
  });
});
