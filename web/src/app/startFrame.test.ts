import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { START_FRAME_KEY, rememberStartFrame, startFrameShown, takeOverStartFrame } from "./startFrame";

// The plain script app.html runs in its head, before the first paint.
const START_FRAME_SCRIPT = readFileSync(join(import.meta.dirname, "../../public/start-frame.js"), "utf8");
const runStartFrameScript = () => new Function(START_FRAME_SCRIPT)();

function resetRoot() {
  const root = document.documentElement;
  for (const name of [...root.getAttributeNames()]) if (name.startsWith("data-") || name === "style" || name === "class") root.removeAttribute(name);
}

afterEach(() => {
  localStorage.clear();
  resetRoot();
  document.body.innerHTML = "";
});

describe("the start frame's record", () => {
  it("puts back the look and edition classes of the last start, and shows the frame after the application was shown", () => {
    rememberStartFrame({
      attributes: { "data-theme": "dark", "data-text": "large", "data-motion": "reduce" },
      properties: { "--accent": "#3E7C4F" },
      classes: ["system-titlebar"],
      shell: true,
    });
    runStartFrameScript();
    const root = document.documentElement;
    expect([root.getAttribute("data-theme"), root.getAttribute("data-text"), root.getAttribute("data-motion")]).toEqual(["dark", "large", "reduce"]);
    expect(root.style.getPropertyValue("--accent")).toBe("#3E7C4F");
    expect(root.classList.contains("system-titlebar")).toBe(true);
    expect(root.getAttribute("data-start-frame")).toBe("shell");
  });

  it.each([
    ["a first start (no record)", null],
    ["a start that showed the onboarding", JSON.stringify({ attributes: {}, properties: {}, classes: [], shell: false })],
    ["a damaged record", "{not json"],
  ])("paints no frame after %s", (_, stored) => {
    if (stored !== null) localStorage.setItem(START_FRAME_KEY, stored);
    runStartFrameScript();
    expect(document.documentElement.hasAttribute("data-start-frame")).toBe(false);
  });

  it("sets nothing but data attributes, custom properties and plain class names", () => {
    localStorage.setItem(
      START_FRAME_KEY,
      JSON.stringify({ attributes: { onclick: "x()", "data-ok": "1" }, properties: { color: "red" }, classes: ["a b", "fine"], shell: false }),
    );
    runStartFrameScript();
    const root = document.documentElement;
    expect(root.hasAttribute("onclick")).toBe(false);
    expect(root.getAttribute("data-ok")).toBe("1");
    expect(root.style.getPropertyValue("color")).toBe("");
    expect([...root.classList]).toEqual(["fine"]);
  });
});

describe("takeOverStartFrame", () => {
  it("keeps the frame until the application's first content is in the root, then removes it", async () => {
    document.documentElement.setAttribute("data-start-frame", "shell");
    document.body.innerHTML = '<div id="root"></div><div class="start-frame"></div>';
    const root = document.getElementById("root")!;
    takeOverStartFrame(root);
    await Promise.resolve();
    expect(startFrameShown()).toBe(true);
    root.append(document.createElement("div"));
    await new Promise((r) => setTimeout(r, 0));
    expect(document.querySelector(".start-frame")).toBeNull();
    expect(startFrameShown()).toBe(false);
  });
});
