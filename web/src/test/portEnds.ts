// The two ends of a worker channel as the ports of a real MessageChannel, for tests that join both
// sides of one: every message is structured-cloned, or moved, as it is between two threads.
import { afterEach } from "vitest";
import type { ChannelEnd } from "../data/web/databaseChannel";

/** Answers a function that makes a port into a started channel end; the ports close after each test. */
export function portEnds(): (port: MessagePort) => ChannelEnd {
  const ports: MessagePort[] = [];
  afterEach(() => {
    for (const port of ports.splice(0)) port.close();
  });
  return (port) => {
    ports.push(port);
    return {
      postMessage: (message, transfer) => port.postMessage(message, transfer ?? []),
      addEventListener: (type, listener) => {
        port.addEventListener(type, listener);
        port.start();
      },
    };
  };
}
