// A chunk's load that the test lets finish: what a component from its own chunk is given to load.

export interface HeldLoad<M> {
  load: () => Promise<M>;
  /** Lets the load resolve with the module. */
  finish: () => void;
  /** How often the load was asked for. */
  loads: () => number;
}

export function heldLoad<M>(module: M): HeldLoad<M> {
  let finish = () => {};
  let loads = 0;
  const loaded = new Promise<M>((done) => (finish = () => done(module)));
  return {
    load: () => {
      loads += 1;
      return loaded;
    },
    finish: () => finish(),
    loads: () => loads,
  };
}

/** Preloads `chunk` through its own `preload`, letting the held load finish. */
export async function preloadHeld(chunk: { preload(): Promise<void> }, held: HeldLoad<unknown>): Promise<void> {
  const preloading = chunk.preload();
  held.finish();
  await preloading;
}
