// The desktop window's facilities beyond commands (theme, drag, dialogs, notifications) answer over
// one script-message channel. A message is JSON text {op, …}; its answer is JSON text, or a
// rejection with the window's failure text.

export interface ScriptChannel {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, ScriptChannel | undefined> };
  }
}

export const SCRIPT_CHANNEL = "quillbee";

export type PostShellMessage = <T = unknown>(message: { op: string } & Record<string, unknown>) => Promise<T>;

function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export function createPostShellMessage(channel: () => ScriptChannel | undefined): PostShellMessage {
  return async <T,>(message: { op: string } & Record<string, unknown>): Promise<T> => {
    const target = channel();
    if (!target) throw "The window's facilities are not available here.";
    let reply: unknown;
    try {
      reply = await target.postMessage(JSON.stringify(message));
    } catch (error) {
      throw failureText(error);
    }
    return (typeof reply === "string" && reply !== "" ? JSON.parse(reply) : null) as T;
  };
}

/** Sends one message to the window this page runs in. */
export const postShellMessage: PostShellMessage = createPostShellMessage(
  () => window.webkit?.messageHandlers?.[SCRIPT_CHANNEL],
);
