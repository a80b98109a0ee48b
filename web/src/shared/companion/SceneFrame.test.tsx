import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "../../test/render";
import { SceneFrame, sceneSize } from "./SceneFrame";

afterEach(cleanup);

describe("SceneFrame", () => {
  it.each([null, "", "partyhat", "gone-scene"])("shows the companion alone for %j", async (scene) => {
    const view = await render(<SceneFrame scene={scene} width={176} height={150}><i id="dog" /></SceneFrame>);
    expect(view.container.querySelector(".scene-frame")).toBeNull();
    expect(view.container.querySelector("#dog")).not.toBeNull();
    expect(sceneSize(scene, 128, 140)).toBe(140);
  });

  it.each(["coast", "library", "rain", "forest", "stars", "space"])("frames the companion on the %s backdrop", async (scene) => {
    const view = await render(<SceneFrame scene={scene} width={176} height={150}><i id="dog" /></SceneFrame>);
    const frame = view.container.querySelector<HTMLElement>(".scene-frame")!;
    expect(frame.style.width).toBe("176px");
    expect(frame.querySelector("svg.backdrop")!.getAttribute("viewBox")).toBe("0 0 300 260");
    // Lifted by 4 % of the height.
    expect(frame.querySelector<HTMLElement>(".scene-figure")!.style.bottom).toBe("6px");
    expect(sceneSize(scene, 128, 140)).toBe(128);
  });

  it("puts sixteen books on each of the library's three shelves", async () => {
    const view = await render(<SceneFrame scene="library" width={300} height={260} />);
    const books = [...view.container.querySelectorAll("svg.backdrop rect")].filter((r) => r.getAttribute("height") !== "8" && Number(r.getAttribute("width")) < 20);
    expect(books).toHaveLength(48);
  });
});
