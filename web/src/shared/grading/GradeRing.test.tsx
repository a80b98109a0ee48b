import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "../../test/render";
import { GradeRing } from "./GradeRing";
import { NINE_POINT_ROWS as nine } from "../../engines/grading/scales";

afterEach(() => cleanup());

describe("GradeRing", () => {
  it.each([
    [null, 0, "No marks yet", "—"],
    [0, 0, "0%", "F"],
    [85, 1, "85%", "A"],
    [130, 1, "130%", "A+"],
  ])("a grade of %s paints %i arcs of the course colour", async (grade, arcs, label, letter) => {
    const r = await render(<GradeRing grade={grade} decimals={1} color="#B23A5A" scale={nine} />);
    expect(r.container.querySelectorAll("circle.ring-value")).toHaveLength(arcs);
    expect(r.container.querySelector('[role="img"]')!.getAttribute("aria-label")).toBe(label);
    expect(r.container.querySelector(".ring-label")!.textContent).toBe(letter);
  });
});
