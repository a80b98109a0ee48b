import { describe, expect, it, vi } from "vitest";
import { onFirstGesture } from "./firstGesture";

describe("onFirstGesture", () => {
  it.each([
    ["a pointer press", () => new PointerEvent("pointerdown")],
    ["a key press", () => new KeyboardEvent("keydown", { key: "a" })],
  ])("runs once, on %s", (_, gesture) => {
    const target = new EventTarget() as unknown as Window;
    const run = vi.fn();
    onFirstGesture(target, run);
    expect(run).not.toHaveBeenCalled();
    target.dispatchEvent(gesture());
    target.dispatchEvent(gesture());
    target.dispatchEvent(new KeyboardEvent("keydown", { key: "b" }));
    expect(run).toHaveBeenCalledTimes(1);
  });

  it("runs nothing once undone", () => {
    const target = new EventTarget() as unknown as Window;
    const run = vi.fn();
    onFirstGesture(target, run)();
    target.dispatchEvent(new PointerEvent("pointerdown"));
    expect(run).not.toHaveBeenCalled();
  });
});
