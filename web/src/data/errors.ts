/** The text of any failure, for toasts, banners and the autosave label. */
export function errorMessage(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  if (e !== null && typeof e === "object" && typeof (e as { message?: unknown }).message === "string") {
    return (e as { message: string }).message;
  }
  try {
    const text = JSON.stringify(e);
    if (typeof text === "string") return text;
  } catch {
    // circular or otherwise unserialisable
  }
  return "Something went wrong.";
}
