import { describe, expect, it, vi } from "vitest";
import { createPromptDialogs, createWindowDialogs, promptedPaths } from "./dialogs";

describe("window dialogs", () => {
  it("asks the window and reads the chosen paths", async () => {
    const answers: unknown[] = [["/a.pdf", "/b.pdf"], [], ["/home/me"], [], ["/tmp/x.json"]];
    const post = vi.fn(async () => answers.shift());
    const dialogs = createWindowDialogs(post as never);
    const filters = [{ name: "PDF", extensions: ["pdf"] }];
    expect(await dialogs.openFiles({ title: "Add files", multiple: true, filters })).toEqual(["/a.pdf", "/b.pdf"]);
    expect(await dialogs.openFiles()).toEqual([]);
    expect(await dialogs.openFolder({ title: "Export to" })).toBe("/home/me");
    expect(await dialogs.openFolder()).toBeNull();
    expect(await dialogs.saveFile({ title: "Save", defaultPath: "x.json" })).toBe("/tmp/x.json");
    expect(post.mock.calls.map((c) => (c as unknown[])[0])).toEqual([
      { op: "dialog", kind: "open", title: "Add files", multiple: true, filters },
      { op: "dialog", kind: "open", title: undefined, multiple: false, filters: undefined },
      { op: "dialog", kind: "open", title: "Export to", directory: true },
      { op: "dialog", kind: "open", title: undefined, directory: true },
      { op: "dialog", kind: "save", title: "Save", defaultPath: "x.json", filters: undefined },
    ]);
  });
});

describe("prompt dialogs", () => {
  it.each([
    [null, true, []],
    ["  ", false, []],
    [" /a b.pdf ", false, ["/a b.pdf"]],
    ['["/a.pdf", "/b.pdf", 3, ""]', true, ["/a.pdf", "/b.pdf"]],
    ['["/a.pdf"]', false, ['["/a.pdf"]']],
    ["[not json", true, ["[not json"]],
  ] as const)("reads the answer %j (multiple %s)", (answer, multiple, paths) => {
    expect(promptedPaths(answer, multiple)).toEqual(paths);
  });

  it("asks through the prompt, suggesting the save path", async () => {
    const prompt = vi.fn((_message: string, _value?: string): string | null => '["/x", "/y"]');
    const dialogs = createPromptDialogs(prompt);
    expect(await dialogs.openFiles({ title: "Add files", multiple: true, filters: [{ name: "P", extensions: ["pdf", ".png"] }] })).toEqual(["/x", "/y"]);
    expect(prompt.mock.calls[0]?.[0]).toBe("Add files\nType a file path, or several as a JSON list (.pdf, .png):");
    expect(await dialogs.openFiles({})).toEqual(['["/x", "/y"]']);
    prompt.mockReturnValue(null);
    expect(await dialogs.saveFile({ title: "Export", defaultPath: "/tmp/out.json" })).toBeNull();
    expect(prompt.mock.calls[2]?.[1]).toBe("/tmp/out.json");
    expect(await dialogs.openFolder()).toBeNull();
  });
});
