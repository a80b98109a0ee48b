import { afterEach, expect, it } from "vitest";
import { cleanup, render } from "../../test/render";
import { BarChart, BarList, HeatSquares, LineChart, ProgressRing } from ".";

afterEach(cleanup);

const names = (root: ParentNode) => [...root.querySelectorAll('[role="img"]')].map((e) => e.getAttribute("aria-label"));

it("names each bar by its formatted value and draws the goal on the same scale", async () => {
  const r = await render(
    <BarChart
      height={100}
      goal={54}
      goalLabel="Goal"
      format={(v) => `${v} min`}
      bars={[
        { key: "mon", label: "Mon", value: 0 },
        { key: "tue", label: "Tue", value: 100, highlight: true, segments: [{ label: "BIO", value: 75, color: "red" }, { label: "No course", value: 25, color: "grey" }] },
      ]}
    />,
  );
  expect(names(r.container)).toEqual(["Mon: 0 min", "Tue: 100 min"]);
  // top = 1.08 × 100: the bar is 100 / 108 of the height, the goal 54 / 108.
  expect(parseFloat((r.container.querySelector(".bar") as HTMLElement).style.height)).toBeCloseTo((100 / 108) * 100, 3);
  expect((r.container.querySelector(".goal") as HTMLElement).style.bottom).toBe("50px");
  expect([...r.container.querySelectorAll(".bar span")].map((s) => s.getAttribute("title"))).toEqual(["BIO: 75 min", "No course: 25 min"]);
  expect(r.container.querySelector(".labels .highlight")?.textContent).toBe("Tue");
});

it("shades heat squares by level and names the days studied", async () => {
  const r = await render(<HeatSquares days={[{ date: "2026-10-12", minutes: 0 }, { date: "2026-10-13", minutes: 20 }, { date: "2026-10-14", minutes: 80 }]} />);
  expect(names(r.container)).toEqual(["Study on 2 of the last 3 days"]);
  expect([...r.container.querySelectorAll("[data-level]")].map((e) => e.getAttribute("data-level"))).toEqual(["0", "1", "3"]);
});

it("draws no arc for an empty ring and none for an empty line chart", async () => {
  const r = await render(
    <>
      <ProgressRing value={null} label="No marks yet" />
      <ProgressRing value={1.4} label="Current grade 140%" />
      <LineChart points={[]} />
    </>,
  );
  expect(names(r.container)).toEqual(["No marks yet", "Current grade 140%"]);
  const arcs = r.container.querySelectorAll(".ring-arc");
  expect(arcs).toHaveLength(1);
  expect(arcs[0]!.getAttribute("stroke-dashoffset")).toBe("0");
  expect(r.container.querySelector(".line-chart")).toBeNull();
});

it("sizes bar-list bars against the largest row", async () => {
  const r = await render(<BarList rows={[{ key: "a", label: "BIO", value: 120, color: "red" }, { key: "b", label: "CHEM", value: 30, color: "blue" }]} />);
  expect([...r.container.querySelectorAll<HTMLElement>(".fill")].map((f) => f.style.width)).toEqual(["100%", "25%"]);
});
