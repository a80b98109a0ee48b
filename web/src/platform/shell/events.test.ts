import { describe, expect, it, vi } from "vitest";
import {
  createHeadlessListen,
  createWindowListen,
  EventHub,
  eventsUrl,
  type EventSourceLike,
} from "./events";

class FakeSource implements EventSourceLike {
  listeners = new Map<string, Set<(event: MessageEvent<string>) => void>>();
  closed = false;
  addEventListener(type: string, listener: (event: MessageEvent<string>) => void) {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(listener);
  }
  removeEventListener(type: string, listener: (event: MessageEvent<string>) => void) {
    this.listeners.get(type)?.delete(listener);
    if (this.listeners.get(type)?.size === 0) this.listeners.delete(type);
  }
  close() {
    this.closed = true;
  }
  send(type: string, data: string) {
    for (const listener of this.listeners.get(type) ?? []) listener(new MessageEvent(type, { data }));
  }
}

describe("EventHub", () => {
  it("calls each handler of the event, keeps going past a failing one, and stops on unlisten", () => {
    const hub = new EventHub();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const seen: unknown[] = [];
    hub.add("backup-status", () => {
      throw new Error("boom");
    });
    const stop = hub.add("backup-status", (p) => seen.push(p));
    hub.add("other", (p) => seen.push(["other", p]));
    hub.emitJson("backup-status", '{"lastError":null}');
    stop();
    stop();
    hub.emitJson("backup-status", "{}");
    expect(seen).toEqual([{ lastError: null }]);
    // the failing handler stays registered and is reported on each event
    expect(error).toHaveBeenCalledTimes(2);
    error.mockRestore();
  });

  it("drops a payload that is not JSON", () => {
    const hub = new EventHub();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const handler = vi.fn();
    hub.add("x", handler);
    hub.emitJson("x", "{not json");
    expect(handler).not.toHaveBeenCalled();
    error.mockRestore();
  });

  it("keeps two registrations of the same function apart", () => {
    const hub = new EventHub();
    const handler = vi.fn();
    const first = hub.add("x", handler);
    hub.add("x", handler);
    first();
    hub.emit("x", 1);
    expect(handler).toHaveBeenCalledTimes(1);
  });
});

describe("window events", () => {
  it("defines the emit function that the native side calls", async () => {
    const target: { __quillbeeEmit?: (name: string, payloadJson: string) => void } = {};
    const listen = createWindowListen(target);
    const handler = vi.fn();
    const stop = await listen("backup-status", handler);
    target.__quillbeeEmit?.("backup-status", '{"lastSuccessFile":"quillbee-1.sqlite3"}');
    target.__quillbeeEmit?.("something-else", "1");
    stop();
    target.__quillbeeEmit?.("backup-status", "{}");
    expect(handler.mock.calls).toEqual([[{ lastSuccessFile: "quillbee-1.sqlite3" }]]);
  });
});

describe("headless events", () => {
  it.each([
    ["abc", "/events?token=abc"],
    ["a+b/c", "/events?token=a%2Bb%2Fc"],
    [null, "/events"],
  ])("token %s streams from %s", (token, url) => {
    expect(eventsUrl(token)).toBe(url);
  });

  it("shares one stream, one listener per name, and closes it with the last handler", async () => {
    const sources: FakeSource[] = [];
    const listen = createHeadlessListen(() => {
      const source = new FakeSource();
      sources.push(source);
      return source;
    });
    const a = vi.fn();
    const b = vi.fn();
    const stopA = await listen("backup-status", a);
    const stopB = await listen("backup-status", b);
    expect(sources).toHaveLength(1);
    expect(sources[0]!.listeners.get("backup-status")?.size).toBe(1);

    sources[0]!.send("backup-status", '{"n":1}');
    stopA();
    sources[0]!.send("backup-status", '{"n":2}');
    expect(a.mock.calls).toEqual([[{ n: 1 }]]);
    expect(b.mock.calls).toEqual([[{ n: 1 }], [{ n: 2 }]]);

    stopB();
    expect(sources[0]!.closed).toBe(true);
    expect(sources[0]!.listeners.size).toBe(0);

    await listen("backup-status", a);
    expect(sources).toHaveLength(2);
  });
});
