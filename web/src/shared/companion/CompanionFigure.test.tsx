import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "../../test/render";
import { canvasTop, coatOf, coatPalettes } from "./coats";
import { CompanionFigure } from "./CompanionFigure";

afterEach(cleanup);

describe("CompanionFigure", () => {
  it("keeps the top at 300 for ordinary hats and grows taller for the wizard hat at the same width", async () => {
    expect(canvasTop("beanie")).toBe(300);
    expect(canvasTop(null)).toBe(300);
    expect(canvasTop("wizard")).toBe(120);
    const plain = await render(<CompanionFigure size={108} wear={{ head: "beanie" }} />);
    const svg = plain.container.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe("108");
    expect(Number(svg.getAttribute("height"))).toBeCloseTo(94);
    expect(svg.getAttribute("viewBox")).toBe("270 300 540 470");
    const tall = await render(<CompanionFigure size={108} wear={{ head: "wizard" }} />);
    const t = tall.container.querySelector("svg")!;
    expect(t.getAttribute("viewBox")).toBe("270 120 540 650");
    expect(Number(t.getAttribute("height"))).toBeCloseTo(130);
  });

  it("leaves eyewear off at rest and draws nothing for unknown items", async () => {
    const awake = await render(<CompanionFigure mood="idle" wear={{ face: "sunglasses" }} />);
    const resting = await render(<CompanionFigure mood="rest" wear={{ face: "sunglasses" }} />);
    const unknown = await render(<CompanionFigure mood="idle" wear={{ face: "gone-item", head: "nope" }} />);
    const bare = await render(<CompanionFigure mood="idle" />);
    const count = (r: { container: HTMLElement }) => r.container.querySelectorAll("svg *").length;
    expect(awake.container.innerHTML).toContain("#151819");
    expect(resting.container.innerHTML).not.toContain("#151819");
    expect(count(unknown)).toBe(count(bare));
  });

  it("draws an unknown coat as golden", async () => {
    expect(coatOf("tartan")).toBe(coatPalettes.golden);
    const r = await render(<CompanionFigure coat="tartan" />);
    expect(r.container.innerHTML).toContain(coatPalettes.golden.fur);
  });

  it("is an image with its title, or hidden from assistive technology without one", async () => {
    const titled = await render(<CompanionFigure title="Moxel" />);
    expect(titled.container.querySelector("svg")?.getAttribute("role")).toBe("img");
    expect(titled.container.querySelector("svg")?.getAttribute("aria-label")).toBe("Moxel");
    const plain = await render(<CompanionFigure />);
    expect(plain.container.querySelector("svg")?.getAttribute("aria-hidden")).toBe("true");
  });
});
