import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { byText, cleanup, click, key, render, waitFor } from "../test/render";
import { DoneToggle, FilterChip, Input, Segmented, Switch, Tabs } from "./controls";
import { ErrorBanner, Skeleton } from "./layout";
import { Menu, useMenu, type MenuItem } from "./Menu";

afterEach(cleanup);

describe("controls", () => {
  it("keeps NUL characters out of what a text field hands on, and four-digit years in a date field", async () => {
    function Title() {
      const [value, setValue] = useState("");
      return <Input aria-label="Title" value={value} onChange={(e) => setValue(e.target.value)} />;
    }
    const r = await render(
      <>
        <Title />
        <Input type="date" aria-label="Due" />
      </>,
    );
    const input = r.container.querySelector<HTMLInputElement>('[aria-label="Title"]')!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, "Lab\0 report\0");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(input.value).toBe("Lab report");
    expect(r.container.querySelector<HTMLInputElement>('[aria-label="Due"]')!.max).toBe("9999-12-31");
  });


  it("marks switches, segments, tabs and chips for assistive technology", async () => {
    const onSwitch = vi.fn();
    const onSegment = vi.fn();
    const r = await render(
      <>
        <Switch checked={false} onChange={onSwitch} label="Chime" />
        <Segmented value="b" onChange={onSegment} label="Mode" options={[{ value: "a", label: "A" }, { value: "b", label: "B" }]} />
        <Tabs value="x" onChange={() => {}} tabs={[{ value: "x", label: "X" }, { value: "y", label: "Y" }]} />
        <FilterChip active onClick={() => {}}>
          Hats
        </FilterChip>
      </>,
    );
    const sw = r.container.querySelector('[role="switch"]')!;
    expect(sw.getAttribute("aria-checked")).toBe("false");
    await click(sw);
    expect(onSwitch).toHaveBeenCalledWith(true);
    const group = r.container.querySelector('[role="group"]')!;
    expect(group.getAttribute("aria-label")).toBe("Mode");
    expect([...group.querySelectorAll("button")].map((b) => b.getAttribute("aria-pressed"))).toEqual(["false", "true"]);
    await click(byText(group, "A", "button"));
    expect(onSegment).toHaveBeenCalledWith("a");
    expect([...r.container.querySelectorAll('[role="tab"]')].map((t) => t.getAttribute("aria-selected"))).toEqual(["true", "false"]);
    expect(byText(r.container, "Hats", "button")?.getAttribute("aria-pressed")).toBe("true");
  });

  it("toggles done without the click reaching the row underneath", async () => {
    const onRow = vi.fn();
    const onToggle = vi.fn();
    const r = await render(
      <div onClick={onRow}>
        <DoneToggle done={false} onToggle={onToggle} label="Mark “Essay” done" />
      </div>,
    );
    const toggle = r.container.querySelector('[role="checkbox"]')!;
    expect(toggle.getAttribute("aria-label")).toBe("Mark “Essay” done");
    await click(toggle);
    expect(onToggle).toHaveBeenCalledTimes(1);
    expect(onRow).not.toHaveBeenCalled();
  });

  it("offers a retry in the error banner and labels the skeleton", async () => {
    const retry = vi.fn();
    const r = await render(
      <>
        <ErrorBanner error="disk I/O error" onRetry={retry} />
        <Skeleton count={2} />
      </>,
    );
    expect(r.container.querySelector('[role="alert"]')?.textContent).toContain("disk I/O error");
    await click(byText(r.container, "Try again", "button"));
    expect(retry).toHaveBeenCalled();
    const skeleton = r.container.querySelector('[aria-label="Loading"]')!;
    expect(skeleton.getAttribute("aria-busy")).toBe("true");
    expect(skeleton.querySelectorAll(".skeleton")).toHaveLength(2);
  });
});

describe("Menu", () => {
  function Harness({ items }: { items: MenuItem[] }) {
    const menu = useMenu();
    const [log, setLog] = useState<string[]>([]);
    return (
      <div>
        <button id="trigger" onClick={menu.openAt}>
          More
        </button>
        <Menu anchor={menu.anchor} items={items} onClose={() => { setLog((l) => [...l, "closed"]); menu.close(); }} />
        <output id="log">{log.join(",")}</output>
      </div>
    );
  }

  it("moves through enabled items with the arrows, wrapping, and closes before running a choice", async () => {
    const order: string[] = [];
    const items: MenuItem[] = [
      { label: "Rename", onSelect: () => order.push("rename") },
      { label: "Archive", onSelect: () => {}, disabled: true },
      { label: "Delete", onSelect: () => order.push(`delete after ${document.querySelector('[role="menu"]') ? "open" : "closed"}`), danger: true, separatorBefore: true },
    ];
    const r = await render(<Harness items={items} />);
    await click(r.container.querySelector("#trigger"));
    const menu = document.querySelector('[role="menu"]')!;
    expect(menu.querySelectorAll('[role="separator"]')).toHaveLength(1);
    await waitFor(() => document.activeElement?.textContent === "Rename");
    await key(document.activeElement!, { key: "ArrowDown" });
    expect(document.activeElement?.textContent).toBe("Delete");
    await key(document.activeElement!, { key: "ArrowDown" });
    expect(document.activeElement?.textContent).toBe("Rename");
    await key(document.activeElement!, { key: "ArrowUp" });
    await click(document.activeElement);
    expect(order).toEqual(["delete after closed"]);
    expect(document.querySelector('[role="menu"]')).toBeNull();
  });

  it("closes on Escape and on a press outside", async () => {
    const r = await render(<Harness items={[{ label: "One", onSelect: () => {} }]} />);
    await click(r.container.querySelector("#trigger"));
    await key(document.querySelector('[role="menuitem"]')!, { key: "Escape" });
    expect(document.querySelector('[role="menu"]')).toBeNull();
    await click(r.container.querySelector("#trigger"));
    await act(async () => {
      document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(r.container.querySelector("#log")?.textContent).toBe("closed,closed");
  });
});
