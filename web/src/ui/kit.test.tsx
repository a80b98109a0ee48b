import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { byText, cleanup, click, key, render, waitFor } from "../test/render";
import { useConfirm, ConfirmProvider, type Confirm } from "./Confirm";
import { Button, NumberInput, parseNumberInput } from "./controls";
import { EmptyState, formatBytes, PageHeader } from "./layout";
import { openFocusLayers } from "./focus";
import { anchorFor, Menu, placeMenu, useMenu } from "./Menu";
import { Modal } from "./Modal";
import { KitProvider, type KitSlots } from "./slots";
import { isUndoKey, pushToast, toastDuration, toastText, undoTarget, type Toast } from "./toastQueue";
import { ToastProvider, useToast, type ToastApi } from "./Toasts";

afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

describe("Button", () => {
  it("cannot be clicked while busy and shows a spinner instead of its icon", async () => {
    const onClick = vi.fn();
    const r = await render(
      <Button busy icon={<svg data-testid="icon" />} onClick={onClick}>
        Save
      </Button>,
    );
    const button = r.container.querySelector("button")!;
    expect(button.disabled).toBe(true);
    expect(button.getAttribute("aria-busy")).toBe("true");
    expect(button.querySelector(".spin")).not.toBeNull();
    expect(button.querySelector('[data-testid="icon"]')).toBeNull();
    await click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button.className).toBe("btn btn-secondary");
  });

  it("names its variant and size", async () => {
    const r = await render(
      <Button variant="danger" size="sm">
        Delete
      </Button>,
    );
    expect(r.container.querySelector("button")!.className).toBe("btn btn-danger btn-sm");
  });
});

describe("NumberInput", () => {
  it.each([
    ["1e3", 1000],
    ["2.5", 2.5],
    ["-3", -3],
    ["abc", null],
    ["", null],
    ["  ", null],
    ["Infinity", null],
  ])("%j yields %j", (text, value) => {
    expect(parseNumberInput(text)).toBe(value);
  });

  it("reports null for an emptied field", async () => {
    const onChange = vi.fn();
    const r = await render(<NumberInput value={4} onChange={onChange} />);
    const input = r.container.querySelector("input")!;
    expect(input.value).toBe("4");
    expect(input.getAttribute("inputmode")).toBe("decimal");
    expect(input.getAttribute("step")).toBe("any");
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setter.call(input, "");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(onChange).toHaveBeenLastCalledWith(null);
  });
});

describe("formatBytes", () => {
  it.each([
    [0, ""],
    [null, ""],
    [512, "512 B"],
    [1536, "2 KB"],
    [1048575, "1024 KB"],
    [1572864, "1.5 MB"],
  ])("%j is %j", (n, text) => {
    expect(formatBytes(n)).toBe(text);
  });
});

describe("toast queue", () => {
  const toast = (id: number): Toast => ({ id, message: `t${id}` });
  it("keeps the newest three", () => {
    let list: Toast[] = [];
    for (const id of [1, 2, 3, 4]) list = pushToast(list, toast(id));
    expect(list.map((t) => t.id)).toEqual([2, 3, 4]);
  });

  it.each([
    [{}, 3200],
    [{ tone: "error" as const }, 7000],
    [{ action: { label: "Undo", run: () => {} } }, 6000],
    [{ tone: "error" as const, action: { label: "Undo", run: () => {} } }, 6000],
    [{ duration: 1000, tone: "error" as const }, 1000],
  ])("%j lasts %i ms", (options, ms) => {
    expect(toastDuration(options)).toBe(ms);
  });

  it("shows the newest three, runs an action once and removes its toast, and times out the rest", async () => {
    vi.useFakeTimers();
    let api: ToastApi | null = null;
    function Probe() {
      api = useToast();
      return null;
    }
    await render(
      <ToastProvider>
        <Probe />
      </ToastProvider>,
    );
    const undo = vi.fn();
    await act(async () => {
      api!.show("one");
      api!.show("two", { tone: "error" });
      api!.show("three");
      api!.show("four", { action: { label: "Undo", run: undo } });
    });
    const texts = () => [...document.querySelectorAll(".toast > span")].map((s) => s.textContent);
    expect(texts()).toEqual(["two", "three", "four"]);
    expect(document.querySelector(".toast.error")?.textContent).toBe("two");
    expect(document.querySelector(".toasts")?.getAttribute("aria-live")).toBe("polite");
    await click(byText(document.body, "Undo", "button"));
    expect(undo).toHaveBeenCalledTimes(1);
    expect(texts()).toEqual(["two", "three"]);
    await act(async () => vi.advanceTimersByTime(3200));
    expect(texts()).toEqual(["two"]);
    await act(async () => vi.advanceTimersByTime(3800));
    expect(texts()).toEqual([]);
  });
});

describe("toast text and its Undo key", () => {
  const long = "x".repeat(5000);
  it.each([
    ["a short message stays whole", "Moved “Essay” to Recently deleted", "Moved “Essay” to Recently deleted"],
    ["a long quoted title is cut, the words around it stay", `Moved “${long}” to Recently deleted`, `Moved “${"x".repeat(131)}…” to Recently deleted`],
    ["a long message without a quote is cut at the end", long, `${"x".repeat(159)}…`],
    ["characters outside the first plane are not split", "😀".repeat(200), `${"😀".repeat(159)}…`],
    ["exactly the limit stays whole", "y".repeat(160), "y".repeat(160)],
  ])("%s", (_, message, shown) => {
    expect(toastText(message)).toBe(shown);
    expect(Array.from(toastText(message)).length).toBeLessThanOrEqual(160);
  });

  it("picks the newest toast that offers Undo", () => {
    const undo = (id: number): Toast => ({ id, message: `u${id}`, action: { label: "Undo", run: () => {} } });
    expect(undoTarget([undo(1), undo(2), { id: 3, message: "plain" }])?.id).toBe(2);
    expect(undoTarget([{ id: 1, message: "plain" }, { id: 2, message: "e", action: { label: "Retry", run: () => {} } }])).toBeNull();
  });

  it.each([
    [{ key: "z", ctrlKey: true }, true],
    [{ key: "Z", ctrlKey: true }, true],
    [{ key: "z", metaKey: true }, true],
    [{ key: "z", ctrlKey: true, shiftKey: true }, false],
    [{ key: "z", ctrlKey: true, altKey: true }, false],
    [{ key: "z" }, false],
    [{ key: "y", ctrlKey: true }, false],
  ])("%j is the Undo key: %s", (init, yes) => {
    expect(isUndoKey({ ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...init })).toBe(yes);
  });
});

describe("toast hold and shortcut", () => {
  async function mount() {
    vi.useFakeTimers();
    let api: ToastApi | null = null;
    function Probe() {
      api = useToast();
      return <input aria-label="Field" />;
    }
    await render(
      <ToastProvider>
        <Probe />
      </ToastProvider>,
    );
    return () => api!;
  }
  const toastEl = () => document.querySelector<HTMLElement>(".toast");

  it("stays while hovered or focused and leaves a moment after", async () => {
    const api = await mount();
    await act(async () => api().show("Moved “Essay” to Recently deleted", { action: { label: "Undo", run: () => {} } }));
    await act(async () => vi.advanceTimersByTime(2000));
    await act(async () => toastEl()!.dispatchEvent(new MouseEvent("mouseover", { bubbles: true })));
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(toastEl()).not.toBeNull();
    // Focus inside keeps it too, after the pointer has gone.
    await act(async () => toastEl()!.querySelector("button")!.focus());
    await act(async () => toastEl()!.dispatchEvent(new MouseEvent("mouseout", { bubbles: true })));
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(toastEl()).not.toBeNull();
    await act(async () => toastEl()!.querySelector("button")!.blur());
    // The rest of its six seconds (4 s) run once nothing holds it.
    await act(async () => vi.advanceTimersByTime(3900));
    expect(toastEl()).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(200));
    expect(toastEl()).toBeNull();
  });

  it("runs the newest Undo on Ctrl+Z, but not while typing in a field", async () => {
    const api = await mount();
    const first = vi.fn();
    const second = vi.fn();
    await act(async () => {
      api().show("Finished “Lab”", { action: { label: "Undo", run: first } });
      api().show("Moved “Essay” to Recently deleted", { action: { label: "Undo", run: second } });
    });
    expect(document.querySelector(".toast-action")?.getAttribute("aria-keyshortcuts")).toBe("Control+Z");
    const field = document.querySelector<HTMLInputElement>('input[aria-label="Field"]')!;
    const inField = await key(field, { key: "z", ctrlKey: true });
    expect(inField.defaultPrevented).toBe(false);
    expect(second).not.toHaveBeenCalled();
    const pressed = await key(document.body, { key: "z", ctrlKey: true });
    expect(pressed.defaultPrevented).toBe(true);
    expect(second).toHaveBeenCalledTimes(1);
    expect(first).not.toHaveBeenCalled();
    expect([...document.querySelectorAll(".toast-text")].map((t) => t.textContent)).toEqual(["Finished “Lab”"]);
    await key(document.body, { key: "z", ctrlKey: true });
    expect(first).toHaveBeenCalledTimes(1);
    expect(document.querySelector(".toast")).toBeNull();
    // Nothing left to undo: the key is the page's again.
    expect((await key(document.body, { key: "z", ctrlKey: true })).defaultPrevented).toBe(false);
  });
});

describe("focus after a dialog whose opener went away", () => {
  it("goes to the new page's heading, not the whole document", async () => {
    function Pages() {
      const [page, setPage] = useState<"list" | "course">("list");
      const [open, setOpen] = useState(false);
      return (
        <main>
          {page === "list" ? (
            <>
              <h1>Courses</h1>
              <button id="new" onClick={() => setOpen(true)}>
                New course
              </button>
            </>
          ) : (
            <h1>BIO 1</h1>
          )}
          <Modal
            open={open}
            onClose={() => setOpen(false)}
            title="New course"
            footer={
              <button
                id="create"
                onClick={() => {
                  setPage("course");
                  setOpen(false);
                }}
              >
                Create course
              </button>
            }
          >
            <input id="name" />
          </Modal>
        </main>
      );
    }
    await render(<Pages />);
    const opener = document.querySelector<HTMLElement>("#new")!;
    opener.focus();
    await click(opener);
    await waitFor(() => document.querySelector("#create") !== null);
    await click(document.querySelector("#create"));
    await waitFor(() => document.activeElement?.tagName === "H1");
    expect(document.activeElement?.textContent).toBe("BIO 1");
  });
});

describe("Modal", () => {
  function Harness({ dismissable = true, onClose = () => {} }: { dismissable?: boolean; onClose?: () => void }) {
    const [open, setOpen] = useState(false);
    return (
      <div>
        <button id="opener" onClick={() => setOpen(true)}>
          Open
        </button>
        <Modal
          open={open}
          dismissable={dismissable}
          onClose={() => {
            onClose();
            setOpen(false);
          }}
          title="Rename"
          description="Give it a name."
          footer={<button id="last">Save</button>}
        >
          <input id="first" />
        </Modal>
      </div>
    );
  }

  async function openDialog(props: { dismissable?: boolean; onClose?: () => void } = {}) {
    vi.useFakeTimers();
    const r = await render(<Harness {...props} />);
    const opener = r.container.querySelector<HTMLButtonElement>("#opener")!;
    opener.focus();
    await click(opener);
    await act(async () => vi.advanceTimersByTime(30));
    return { opener };
  }

  it("focuses its first field, cycles Tab within itself and gives the focus back on closing", async () => {
    const { opener } = await openDialog();
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(document.activeElement?.id).toBe("first");
    document.querySelector<HTMLElement>("#last")!.focus();
    const tab = await key(document.activeElement!, { key: "Tab" });
    expect(tab.defaultPrevented).toBe(true);
    const focusables = [...dialog.querySelectorAll<HTMLElement>("button, input")];
    expect(document.activeElement).toBe(focusables[0]);
    await key(document.activeElement!, { key: "Tab", shiftKey: true });
    expect(document.activeElement?.id).toBe("last");
    await click(byText(dialog, "", '[aria-label="Close"]') ?? dialog.querySelector('[aria-label="Close"]'));
    await waitFor(() => document.activeElement === opener);
    expect(document.activeElement).toBe(opener);
  });

  it("closes on Escape and on a press of the backdrop when dismissable", async () => {
    const onClose = vi.fn();
    await openDialog({ onClose });
    await key(document.activeElement!, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("ignores Escape and the backdrop and has no Close button when not dismissable", async () => {
    const onClose = vi.fn();
    await openDialog({ dismissable: false, onClose });
    await key(document.activeElement!, { key: "Escape" });
    const overlay = document.querySelector(".overlay")!;
    await act(async () => {
      overlay.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onClose).not.toHaveBeenCalled();
    expect(document.querySelector('[aria-label="Close"]')).toBeNull();
  });

  it("closes on a backdrop press but not on a press inside the dialog", async () => {
    const onClose = vi.fn();
    await openDialog({ onClose });
    await act(async () => {
      document.querySelector("#first")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => {
      document.querySelector(".overlay")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("stacked overlays", () => {
  function Editor() {
    const [open, setOpen] = useState(false);
    const menu = useMenu();
    const confirm = useConfirm();
    const [answer, setAnswer] = useState<string>("");
    return (
      <div>
        <button id="opener" onClick={() => setOpen(true)}>
          Edit
        </button>
        <span id="answer">{answer}</span>
        <Modal open={open} onClose={() => setOpen(false)} title="Edit" footer={<button id="save">Save</button>}>
          <input id="name" />
          <button id="more" onClick={menu.openAt}>
            More
          </button>
          <button
            id="ask"
            onClick={() => void confirm({ title: "Sure?", confirmLabel: "Yes" }).then((yes) => setAnswer(String(yes)))}
          >
            Ask
          </button>
          <Menu anchor={menu.anchor} onClose={menu.close} items={[{ label: "Rename", onSelect: () => {} }]} />
        </Modal>
      </div>
    );
  }

  async function openEditor() {
    vi.useFakeTimers();
    await render(
      <ConfirmProvider>
        <Editor />
      </ConfirmProvider>,
    );
    const opener = document.querySelector<HTMLButtonElement>("#opener")!;
    opener.focus();
    await click(opener);
    await act(async () => vi.advanceTimersByTime(30));
    return opener;
  }

  it("a menu over a dialog takes Escape and Tab for itself and gives the focus back to its trigger", async () => {
    const opener = await openEditor();
    const more = document.querySelector<HTMLButtonElement>("#more")!;
    more.focus();
    await click(more);
    await waitFor(() => document.activeElement?.getAttribute("role") === "menuitem");
    expect(document.activeElement?.getAttribute("role")).toBe("menuitem");
    await key(document.activeElement!, { key: "Escape" });
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(document.querySelector('[role="dialog"]')).not.toBeNull();
    expect(document.activeElement).toBe(more);

    await click(more);
    await waitFor(() => document.activeElement?.getAttribute("role") === "menuitem");
    const tab = await key(document.activeElement!, { key: "Tab" });
    expect(tab.defaultPrevented).toBe(true);
    expect(document.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(more);

    await key(document.activeElement!, { key: "Escape" });
    await waitFor(() => document.querySelector('[role="dialog"]') === null);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(openFocusLayers()).toBe(0);
  });

  it("a confirmation over a dialog closes alone on Escape, and the dialog keeps its focus", async () => {
    await openEditor();
    const ask = document.querySelector<HTMLButtonElement>("#ask")!;
    ask.focus();
    await click(ask);
    await act(async () => vi.advanceTimersByTime(30));
    const dialogs = () => document.querySelectorAll('[role="dialog"]');
    expect(dialogs()).toHaveLength(2);
    // Tab cycles inside the confirmation, not the editor under it.
    const confirmation = dialogs()[1]!;
    const last = [...confirmation.querySelectorAll("button")].at(-1)!;
    last.focus();
    await key(last, { key: "Tab" });
    expect(confirmation.contains(document.activeElement)).toBe(true);
    await key(document.activeElement!, { key: "Escape" });
    await waitFor(() => document.querySelector("#answer")!.textContent === "false");
    expect(dialogs()).toHaveLength(1);
    expect(document.querySelector("#answer")!.textContent).toBe("false");
    expect(document.activeElement).toBe(ask);
  });
});

describe("useConfirm", () => {
  it.each([
    ["the confirm button", true],
    ["Cancel", false],
    ["Escape", false],
  ])("answers %s with %s", async (how, expected) => {
    let confirm: Confirm | null = null;
    function Probe() {
      confirm = useConfirm();
      return null;
    }
    await render(
      <ConfirmProvider>
        <Probe />
      </ConfirmProvider>,
    );
    let answer: Promise<boolean> | null = null;
    await act(async () => {
      answer = confirm!({ title: "Discard this session?", message: "Gone for good.", confirmLabel: "Discard", destructive: true });
    });
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.classList.contains("narrow")).toBe(true);
    const confirmButton = byText(dialog, "Discard", "button")!;
    expect(confirmButton.className).toContain("btn-danger");
    if (how === "the confirm button") await click(confirmButton);
    else if (how === "Cancel") await click(byText(dialog, "Cancel", "button"));
    else await key(window, { key: "Escape" });
    expect(await answer!).toBe(expected);
  });
});

describe("menu placement", () => {
  const viewport = { width: 1000, height: 700 };
  it.each([
    [{ x: 100, y: 100 }, { x: 100, y: 100 }],
    [{ x: 950, y: 100 }, { x: 792, y: 100 }],
    [{ x: 100, y: 650 }, { x: 100, y: 550 }],
    [{ x: 990, y: 690 }, { x: 792, y: 590 }],
  ])("a menu at %j goes to %j", (anchor, place) => {
    expect(placeMenu(anchor, { width: 200, height: 100 }, viewport)).toEqual(place);
  });

  it("anchors a context menu at the pointer and a button menu under its trigger", () => {
    const trigger = { getBoundingClientRect: () => ({ right: 400, bottom: 60 }) } as unknown as EventTarget;
    expect(anchorFor({ type: "contextmenu", clientX: 12, clientY: 34, currentTarget: trigger })).toEqual({ x: 12, y: 34 });
    expect(anchorFor({ type: "click", currentTarget: trigger })).toEqual({ x: 210, y: 64 });
  });
});

describe("slots the application fills", () => {
  it("leaves empty states without a picture and headers without a drag region by default", async () => {
    const r = await render(
      <>
        <PageHeader title="Courses" />
        <EmptyState title="Nothing yet">Add one.</EmptyState>
      </>,
    );
    expect(r.container.querySelector(".empty-state")!.firstElementChild!.tagName).toBe("H2");
    expect(r.container.querySelector("header")!.getAttributeNames()).toEqual(["class"]);
  });

  it("hands an empty state's mood and size to the picture slot, and marks the header's drag regions", async () => {
    const slots: KitSlots = {
      dragRegion: () => ({ "data-drag": "" }),
      emptyArt: ({ mood, compact }) => <i className="art">{`${mood} ${compact ? "small" : "large"}`}</i>,
    };
    const r = await render(
      <KitProvider slots={slots}>
        <PageHeader title="Courses" />
        <EmptyState title="Nothing yet" />
        <EmptyState title="Coming soon" mood="study" compact />
      </KitProvider>,
    );
    expect([...r.container.querySelectorAll(".art")].map((a) => a.textContent)).toEqual(["rest large", "study small"]);
    // the header, its title block and the title itself drag the window
    expect(r.container.querySelectorAll("[data-drag]")).toHaveLength(3);
  });
});
