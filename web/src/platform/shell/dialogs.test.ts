import { describe, expect, it, vi } from "vitest";
import { createPromptDialogs, createWindowDialogs, PROMPT_NOT_SHOWN, promptedPaths, WHOLE_PATH_NEEDED } from "./dialogs";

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
    // Each answer takes the person a second, so a Cancel is theirs.
    let clock = 0;
    const dialogs = createPromptDialogs(prompt, () => (clock += 500));
    expect(await dialogs.openFiles({ title: "Add files", multiple: true, filters: [{ name: "P", extensions: ["pdf", ".png"] }] })).toEqual(["/x", "/y"]);
    expect(prompt.mock.calls[0]?.[0]).toBe("Add files\nType a file's whole path, or several as a JSON list (.pdf, .png):");
    // One path that begins with "[" is no whole path.
    await expect(dialogs.openFiles({})).rejects.toBe(WHOLE_PATH_NEEDED);
    prompt.mockReturnValue(null);
    expect(await dialogs.saveFile({ title: "Export", defaultPath: "/tmp/out.json" })).toBeNull();
    expect(prompt.mock.calls[2]?.[1]).toBe("/tmp/out.json");
    expect(await dialogs.openFolder()).toBeNull();
  });
});

describe("a typed path", () => {
  // A bare name would be taken in the folder the shell was started from.
  it.each([
    ["a bare file name", "grades.csv"],
    ["a path from the current folder", "exports/grades.csv"],
    ["a path from the home folder's sign", "~/grades.csv"],
    ["one bare name among whole paths", '["/tmp/a.pdf", "b.pdf"]'],
  ])("is refused when it is %s", async (_, answer) => {
    let clock = 0;
    const dialogs = createPromptDialogs(
      () => answer,
      () => (clock += 500),
    );
    await expect(dialogs.openFiles({ multiple: true })).rejects.toBe(WHOLE_PATH_NEEDED);
    await expect(dialogs.openFolder()).rejects.toBe(WHOLE_PATH_NEEDED);
    await expect(dialogs.saveFile({ defaultPath: "grades.csv" })).rejects.toBe(WHOLE_PATH_NEEDED);
  });

  it("is taken when it starts at the root", async () => {
    let clock = 0;
    const dialogs = createPromptDialogs(
      () => "/home/me/grades.csv",
      () => (clock += 500),
    );
    expect(await dialogs.saveFile({ defaultPath: "grades.csv" })).toBe("/home/me/grades.csv");
  });
});

describe("a browser that does not show the question", () => {
  /** Dialogs whose prompt always answers `answer`, taking `tookMs` to do so. */
  const answering = (answer: string | null, tookMs: number) => {
    let clock = 0;
    return createPromptDialogs(
      () => answer,
      () => (clock += tookMs / 2),
    );
  };

  it("tells the student, for every dialog, when nothing comes back at once", async () => {
    const dialogs = answering(null, 10);
    await expect(dialogs.openFiles({ title: "Add study materials", multiple: true })).rejects.toBe(PROMPT_NOT_SHOWN);
    await expect(dialogs.openFolder({ title: "Choose where to save the CSV export" })).rejects.toBe(PROMPT_NOT_SHOWN);
    await expect(dialogs.saveFile({ title: "Export Quillbee data", defaultPath: "x.json" })).rejects.toBe(PROMPT_NOT_SHOWN);
  });

  it.each([
    ["a person's Cancel after reading the question is a cancel", null, 2000, [], null],
    ["a quick answer with a path (pasted) is taken", "/tmp/x.pdf", 10, ["/tmp/x.pdf"], "/tmp/x.pdf"],
  ] as const)("%s", async (_, answer, tookMs, files, one) => {
    const dialogs = answering(answer, tookMs);
    expect(await dialogs.openFiles({ title: "Add study materials" })).toEqual(files);
    expect(await dialogs.openFolder()).toBe(one);
    expect(await dialogs.saveFile({ defaultPath: "x.json" })).toBe(one);
  });
});
