// Open and save dialogs. In the desktop window they are the system's own file choosers; in the
// headless shell the page runs in a browser that cannot name files on the computer, so the dialog
// asks for a path through the browser's prompt. A browser that will not show the page's questions
// (dialogs blocked, or driven by a program that dismisses them) answers at once: then the student is
// told that choosing files needs the window, instead of the button seeming to do nothing.

import { shellTransport, type ShellTransport } from "./commands";
import { postShellMessage, type PostShellMessage } from "./messages";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenFilesOptions {
  title?: string;
  multiple?: boolean;
  filters?: DialogFilter[];
}

export interface SaveFileOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface Dialogs {
  /** The chosen files: none when cancelled, one, or (with `multiple`) several. */
  openFiles(options?: OpenFilesOptions): Promise<string[]>;
  /** The chosen folder, or null when cancelled. */
  openFolder(options?: { title?: string }): Promise<string | null>;
  /** The path to save at, or null when cancelled. */
  saveFile(options?: SaveFileOptions): Promise<string | null>;
}

type Prompt = (message: string, defaultValue?: string) => string | null;

/** Said when the browser answered the question for a path before anyone could have read it. */
export const PROMPT_NOT_SHOWN =
  "Choosing files and folders needs the Quillbee desktop window: this browser did not ask for a path.";

/**
 * Said when a typed path does not start at the root. The shell would take a bare name ("grades.csv",
 * or the suggested file name accepted as it stands) in the folder it was started from, which is no
 * place the student chose and often the program's own.
 */
export const WHOLE_PATH_NEEDED =
  "Type the whole path, starting with / (for example /home/you/Documents/grades.csv): a bare file name names no folder.";

/**
 * Faster than anyone reads "Type a file path" and presses a key: an answer this quick (ms) came
 * from the browser itself, not from the person.
 */
export const UNSEEN_ANSWER_MS = 250;

export function createWindowDialogs(post: PostShellMessage): Dialogs {
  const ask = (request: Record<string, unknown>) =>
    post<string[]>({ op: "dialog", ...request }).then((paths) => (Array.isArray(paths) ? paths : []));
  return {
    openFiles: (options = {}) =>
      ask({ kind: "open", title: options.title, multiple: options.multiple ?? false, filters: options.filters }),
    openFolder: async (options = {}) => (await ask({ kind: "open", title: options.title, directory: true }))[0] ?? null,
    saveFile: async (options = {}) =>
      (await ask({ kind: "save", title: options.title, defaultPath: options.defaultPath, filters: options.filters }))[0] ??
      null,
  };
}

function extensionsHint(filters: DialogFilter[] | undefined): string {
  const all = (filters ?? []).flatMap((f) => f.extensions.map((e) => `.${e.replace(/^\./, "")}`));
  return all.length ? ` (${all.join(", ")})` : "";
}

/** A prompt's answer as paths: a JSON list of paths for several, else one path; blank is none. */
export function promptedPaths(answer: string | null, multiple: boolean): string[] {
  const text = answer?.trim() ?? "";
  if (text === "") return [];
  if (multiple && text.startsWith("[")) {
    try {
      const list: unknown = JSON.parse(text);
      if (Array.isArray(list)) return list.filter((p): p is string => typeof p === "string" && p.trim() !== "");
    } catch {
      // not a list after all: one path that begins with "["
    }
  }
  return [text];
}

/** The typed paths, each of which must be whole (from the root); otherwise nothing is chosen. */
function wholePaths(paths: string[]): string[] {
  if (paths.some((path) => !path.startsWith("/"))) throw WHOLE_PATH_NEEDED;
  return paths;
}

export function createPromptDialogs(rawPrompt: Prompt, now: () => number = () => performance.now()): Dialogs {
  // A person's Cancel is a cancel like the window's; the browser's own instant no is not.
  const prompt: Prompt = (message, defaultValue) => {
    const asked = now();
    const answer = rawPrompt(message, defaultValue);
    if (answer === null && now() - asked < UNSEEN_ANSWER_MS) throw PROMPT_NOT_SHOWN;
    return answer;
  };
  return {
    openFiles: async (options = {}) => {
      const several = options.multiple ?? false;
      const hint = several ? "Type a file's whole path, or several as a JSON list" : "Type a file's whole path";
      const answer = prompt(`${options.title ?? "Open"}\n${hint}${extensionsHint(options.filters)}:`);
      const paths = wholePaths(promptedPaths(answer, several));
      return several ? paths : paths.slice(0, 1);
    },
    openFolder: async (options = {}) =>
      wholePaths(promptedPaths(prompt(`${options.title ?? "Choose a folder"}\nType a folder's whole path:`), false))[0] ??
      null,
    saveFile: async (options = {}) =>
      wholePaths(
        promptedPaths(
          prompt(
            `${options.title ?? "Save"}\nType the whole path to save at${extensionsHint(options.filters)}:`,
            options.defaultPath ?? "",
          ),
          false,
        ),
      )[0] ?? null,
  };
}

export function createDialogs(transport: ShellTransport, post: PostShellMessage, prompt: Prompt): Dialogs {
  return transport === "window" ? createWindowDialogs(post) : createPromptDialogs(prompt);
}

let dialogs: Dialogs | null = null;

function pageDialogs(): Dialogs {
  dialogs ??= createDialogs(shellTransport(location.protocol), postShellMessage, (message, value) =>
    window.prompt(message, value),
  );
  return dialogs;
}

export const openFiles: Dialogs["openFiles"] = (options) => pageDialogs().openFiles(options);
export const openFolder: Dialogs["openFolder"] = (options) => pageDialogs().openFolder(options);
export const saveFile: Dialogs["saveFile"] = (options) => pageDialogs().saveFile(options);
