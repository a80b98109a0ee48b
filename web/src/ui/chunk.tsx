// Components whose code comes from a chunk of their own: a page the shell opens, or a dialog that
// mounts only once it is first opened, so that neither its script nor its render is part of the
// application's first render.

import { lazy, Suspense, useState, type ComponentType } from "react";

export interface ChunkComponent<P extends object> {
  (props: P): React.JSX.Element;
  /** Loads the chunk now; a failed load is tried again on the next call or on first use. */
  preload(): Promise<void>;
  /** Null once the chunk has loaded; until then, its load (as `preload`). */
  whenReady(): Promise<void> | null;
}

/**
 * A component from its own chunk. Until the chunk has loaded it suspends (the nearest Suspense
 * boundary shows its fallback); once loaded it renders at once. A component that suspended the
 * first time is held back by React for a moment before it replaces the fallback, so a chunk loaded
 * ahead of use makes the first use as quick as the next.
 */
export function chunkComponent<P extends object>(load: () => Promise<{ default: ComponentType<P> }>): ChunkComponent<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  // One load for the lazy form and the preload both; a failed one is forgotten, to be tried again.
  const chunk = () =>
    (loading ??= load().then(
      (module) => {
        loaded = module.default;
        return module;
      },
      (e: unknown) => {
        loading = null;
        throw e;
      },
    ));
  const Lazy = lazy(chunk);
  function Chunked(props: P) {
    // A component mounted in its lazy form keeps its state when it renders as the loaded one: React
    // matches a resolved lazy element with the component it resolved to.
    const Loaded = loaded;
    return Loaded ? <Loaded {...props} /> : <Lazy {...props} />;
  }
  Chunked.preload = () =>
    chunk().then(
      () => undefined,
      // a failed load is tried again on first use
      () => undefined,
    );
  Chunked.whenReady = () => (loaded ? null : Chunked.preload());
  return Chunked;
}

export interface LazyDialog<P extends { open: boolean }> {
  (props: P): React.JSX.Element | null;
  /** Loads the dialog's chunk now (see `chunkComponent`). */
  preload(): Promise<void>;
}

/**
 * A dialog from its own chunk that renders nothing until it is first opened. From then on it stays
 * mounted as an eager one would be (so it closes with its animation and keeps what it holds), and
 * while its chunk is still on its way the dialog appears as soon as it has arrived.
 */
export function lazyDialog<P extends { open: boolean }>(load: () => Promise<{ default: ComponentType<P> }>): LazyDialog<P> {
  const Chunked = chunkComponent(load);
  function Dialog(props: P) {
    const [wanted, setWanted] = useState(props.open);
    // Adjusted while rendering: the render that opens it already draws the dialog.
    if (props.open && !wanted) setWanted(true);
    if (!wanted && !props.open) return null;
    return (
      <Suspense fallback={null}>
        <Chunked {...props} />
      </Suspense>
    );
  }
  Dialog.preload = Chunked.preload;
  return Dialog;
}
