/** A context's value, or the failure that names the hook used outside the application's providers. */
export function required<T>(value: T | null, hook: string): T {
  if (value === null) throw new Error(`${hook} outside provider`);
  return value;
}
