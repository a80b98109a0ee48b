// Native events (such as "backup-status") for the page. In the desktop window the native side calls
// `window.__quillbeeEmit(name, payloadJson)`; the headless shell streams them as named server-sent
// events. Both end in one hub that calls the page's handlers.

import { shellTransport } from "./commands";
import { shellSession } from "./shellSession";

export type EventHandler<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

declare global {
  interface Window {
    __quillbeeEmit?: (name: string, payloadJson: string) => void;
  }
}

function report(error: unknown): void {
  console.error("Native event handler failed", error);
}

export class EventHub {
  private readonly handlers = new Map<string, Set<EventHandler>>();

  /** Adds a handler; the returned function removes it (calling it again does nothing). */
  add(name: string, handler: EventHandler, onEmpty?: () => void): Unlisten {
    let set = this.handlers.get(name);
    if (!set) {
      set = new Set();
      this.handlers.set(name, set);
    }
    // A wrapper keeps two registrations of the same function apart.
    const entry: EventHandler = (payload) => handler(payload);
    set.add(entry);
    return () => {
      const current = this.handlers.get(name);
      if (!current?.delete(entry)) return;
      if (current.size === 0) {
        this.handlers.delete(name);
        onEmpty?.();
      }
    };
  }

  has(name: string): boolean {
    return this.handlers.has(name);
  }

  get size(): number {
    return this.handlers.size;
  }

  /** Calls every handler of the event; one failing handler does not keep the others from running. */
  emit(name: string, payload: unknown): void {
    const set = this.handlers.get(name);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (error) {
        report(error);
      }
    }
  }

  /** Delivers an event whose payload arrives as JSON text; a payload that is not JSON is dropped. */
  emitJson(name: string, payloadJson: string): void {
    let payload: unknown;
    try {
      payload = JSON.parse(payloadJson);
    } catch (error) {
      console.error(`Native event "${name}" carried no valid JSON`, error);
      return;
    }
    this.emit(name, payload);
  }
}

type MessageListener = (event: MessageEvent<string>) => void;

export interface EventSourceLike {
  addEventListener(type: string, listener: MessageListener): void;
  removeEventListener(type: string, listener: MessageListener): void;
  close(): void;
}

export type Listen = <T = unknown>(name: string, handler: EventHandler<T>) => Promise<Unlisten>;

export function eventsUrl(token: string | null): string {
  return token ? `/events?token=${encodeURIComponent(token)}` : "/events";
}

/**
 * Listening over the headless shell's event stream: one stream per page, opened with the first
 * listener and closed with the last, and one stream listener per event name.
 */
export function createHeadlessListen(open: () => EventSourceLike): Listen {
  const hub = new EventHub();
  const streamListeners = new Map<string, MessageListener>();
  let source: EventSourceLike | null = null;

  return async <T,>(name: string, handler: EventHandler<T>): Promise<Unlisten> => {
    source ??= open();
    const stream = source;
    if (!hub.has(name)) {
      const listener: MessageListener = (event) => hub.emitJson(name, event.data);
      streamListeners.set(name, listener);
      stream.addEventListener(name, listener);
    }
    return hub.add(name, handler as EventHandler, () => {
      const listener = streamListeners.get(name);
      streamListeners.delete(name);
      if (listener) stream.removeEventListener(name, listener);
      if (hub.size === 0) {
        stream.close();
        if (source === stream) source = null;
      }
    });
  };
}

/** Listening in the desktop window: defines the function through which the native side emits. */
export function createWindowListen(target: Pick<Window, "__quillbeeEmit">): Listen {
  const hub = new EventHub();
  target.__quillbeeEmit = (name, payloadJson) => hub.emitJson(name, payloadJson);
  return async <T,>(name: string, handler: EventHandler<T>): Promise<Unlisten> =>
    hub.add(name, handler as EventHandler);
}

function pageListen(): Listen {
  if (shellTransport(location.protocol) === "window") return createWindowListen(window);
  const headless = createHeadlessListen(() => new EventSource(eventsUrl(shellSession().current())));
  // The stream opens with the page's session, so it waits for the code to be traded first; a page
  // without one gets no events, as its commands get no answers.
  return async <T,>(name: string, handler: EventHandler<T>): Promise<Unlisten> => {
    await shellSession()
      .ready()
      .catch(() => null);
    return headless(name, handler);
  };
}

/**
 * Calls the handler with the payload of every native event of that name; resolves to the function
 * that stops listening.
 */
export const listen: Listen = pageListen();
