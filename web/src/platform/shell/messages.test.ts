import { describe, expect, it, vi } from "vitest";
import { createPostShellMessage } from "./messages";

describe("createPostShellMessage", () => {
  it("sends JSON text and reads the JSON answer", async () => {
    const postMessage = vi.fn(async (_text: string) => '["/home/a/b.pdf"]');
    const post = createPostShellMessage(() => ({ postMessage }));
    expect(await post({ op: "dialog", kind: "open" })).toEqual(["/home/a/b.pdf"]);
    expect(postMessage).toHaveBeenCalledWith('{"op":"dialog","kind":"open"}');
  });

  it.each([
    [new Error("The dialog request is not valid."), "The dialog request is not valid."],
    ["plain text", "plain text"],
  ])("rejects with the window's failure text (%s)", async (error, text) => {
    const post = createPostShellMessage(() => ({ postMessage: () => Promise.reject(error) }));
    await expect(post({ op: "x" })).rejects.toBe(text);
  });

  it("rejects outside the window", async () => {
    await expect(createPostShellMessage(() => undefined)({ op: "theme" })).rejects.toBeTypeOf("string");
  });
});
