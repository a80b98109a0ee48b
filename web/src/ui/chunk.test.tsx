import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { heldLoad, preloadHeld } from "../test/heldLoad";
import { cleanup, click, render, waitFor } from "../test/render";
import { lazyDialog } from "./chunk";

interface DraftProps {
  open: boolean;
  label: string;
}

/** A dialog chunk whose load the test finishes; counts its mounts. */
function dialogChunk() {
  const state = { mounts: 0 };
  function Draft({ open, label }: DraftProps) {
    const [text] = useState(() => `mount ${++state.mounts}`);
    return <p className="dialog">{`${label} ${text} ${open ? "open" : "closed"}`}</p>;
  }
  return { ...heldLoad({ default: Draft }), state };
}

function Host({ Dialog }: { Dialog: (props: DraftProps) => React.JSX.Element | null }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen((o) => !o)}>
        toggle
      </button>
      <Dialog open={open} label="editor" />
    </>
  );
}

const dialogText = (container: HTMLElement) => container.querySelector(".dialog")?.textContent ?? null;

afterEach(cleanup);

describe("a dialog from its own chunk", () => {
  it("neither loads nor renders anything until it is first opened", async () => {
    const c = dialogChunk();
    const Dialog = lazyDialog(c.load);
    const view = await render(<Host Dialog={Dialog} />);
    expect(c.loads()).toBe(0);
    expect(dialogText(view.container)).toBeNull();
  });

  it("opens once its chunk has arrived, and stays mounted with its state when closed", async () => {
    const c = dialogChunk();
    const Dialog = lazyDialog(c.load);
    const view = await render(<Host Dialog={Dialog} />);
    const toggle = view.container.querySelector("button")!;
    await click(toggle);
    expect(c.loads()).toBe(1);
    c.finish();
    await waitFor(() => dialogText(view.container) === "editor mount 1 open");
    await click(toggle);
    expect(dialogText(view.container)).toBe("editor mount 1 closed");
    await click(toggle);
    expect(dialogText(view.container)).toBe("editor mount 1 open");
    expect(c.loads()).toBe(1);
  });

  it("opens at once when preloaded", async () => {
    const c = dialogChunk();
    const Dialog = lazyDialog(c.load);
    await preloadHeld(Dialog, c);
    const view = await render(<Dialog open label="editor" />);
    expect(dialogText(view.container)).toBe("editor mount 1 open");
    expect(c.loads()).toBe(1);
  });
});
