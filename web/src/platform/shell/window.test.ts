import { describe, expect, it, vi } from "vitest";
import { createCurrentWindow } from "./window";

describe("createCurrentWindow", () => {
  it("asks the window to set its theme and to start a drag", async () => {
    const post = vi.fn(async () => null);
    const win = createCurrentWindow("window", post as never);
    await win.setTheme("dark");
    await win.setTheme(null);
    await win.startDragging();
    expect(post.mock.calls).toEqual([[{ op: "theme", theme: "dark" }], [{ op: "theme", theme: null }], [{ op: "drag" }]]);
  });

  it("does nothing in a browser tab", async () => {
    const post = vi.fn();
    const win = createCurrentWindow("headless", post as never);
    await win.setTheme("light");
    await win.startDragging();
    expect(post).not.toHaveBeenCalled();
  });
});
