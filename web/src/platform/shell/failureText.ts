// The text of a failed reply from the shell: its own failure form is one JSON string.

export function failureText(body: string, response: Response): string {
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === "string") return parsed;
  } catch {
    // not the channel's own failure form; fall through to the raw text
  }
  return body || `${response.status} ${response.statusText}`.trim();
}
