// A value made the first time it is asked for. The modules' date and number formatters are made this
// way: each one costs the engine a lookup in the locale data as it is made, and the application's
// first screen uses one or two of the dozen that the screens' modules define.
export function onFirstUse<T>(make: () => T): () => T {
  let made: { value: T } | null = null;
  return () => (made ??= { value: make() }).value;
}
