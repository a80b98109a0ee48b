import { describe, expect, it, vi } from "vitest";
import {
  commandRequest,
  createInvoke,
  encodeFilePath,
  KEEPALIVE_BUDGET_BYTES,
  previewUrl,
  readReply,
  shellTransport,
  type ChannelOptions,
} from "./commands";

function reply(body: BodyInit | null, status = 200, type = "application/json"): Response {
  return new Response(body, { status, headers: { "Content-Type": type } });
}

describe("shellTransport", () => {
  it.each([
    ["quillbee:", "window"],
    ["http:", "headless"],
    ["https:", "headless"],
  ])("%s is the %s transport", (protocol, transport) => {
    expect(shellTransport(protocol)).toBe(transport);
  });
});

describe("commandRequest", () => {
  it.each([
    ["window", null, "ipc://localhost/app_info", {}],
    ["headless", "tok", "/ipc/app_info", { "X-Quillbee-Token": "tok" }],
    ["headless", null, "/ipc/app_info", {}],
  ] as const)("%s with token %s posts JSON to %s", (transport, token, url, extra) => {
    const request = commandRequest("app_info", { a: 1 }, transport, token);
    expect(request.url).toBe(url);
    expect(request.init.method).toBe("POST");
    expect(request.init.body).toBe('{"a":1}');
    expect(request.init.headers).toEqual({ "Content-Type": "application/json", ...extra });
  });

  it("sends raw bytes as they are", () => {
    const bytes = new Uint8Array([0, 1, 254, 255]);
    const request = commandRequest("sync_replace", bytes, "window", null);
    expect(request.init.body).toBe(bytes);
    expect(request.init.headers).toEqual({ "Content-Type": "application/octet-stream" });
    const buffer = new ArrayBuffer(3);
    expect(commandRequest("sync_replace", buffer, "headless", null).init.body).toBe(buffer);
  });

  it("escapes the command name into the path", () => {
    expect(commandRequest("a/../b", {}, "window", null).url).toBe("ipc://localhost/a%2F..%2Fb");
  });
});

describe("readReply", () => {
  it.each([
    ['{"version":"1.4.0"}', { version: "1.4.0" }],
    ["null", null],
    ['"text"', "text"],
    ["", null],
  ])("reads the JSON reply %j", async (body, value) => {
    expect(await readReply(reply(body))).toEqual(value);
  });

  it("reads a byte reply as a byte array", async () => {
    const value = await readReply(reply(new Uint8Array([1, 2, 3]), 200, "application/octet-stream"));
    expect(value).toEqual(new Uint8Array([1, 2, 3]));
  });

  it.each([
    ['"Database is not available"', 500, "Database is not available"],
    ["Command nope not found", 404, "Command nope not found"],
    ["", 403, "403"],
  ])("rejects an error reply %j with its text", async (body, status, text) => {
    await expect(readReply(reply(body, status))).rejects.toBe(text);
  });
});

describe("createInvoke", () => {
  function channel(respond: () => Response | Promise<Response>, overrides: Partial<ChannelOptions> = {}) {
    const fetch = vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => respond());
    const options = vi.fn(() => ({ transport: "headless" as const, token: "tok", fetch, ...overrides }));
    return { fetch, options, invoke: createInvoke(options) };
  }

  it("round-trips a command and reads the channel options once", async () => {
    const { fetch, options, invoke } = channel(() => reply('{"version":"1.4.0"}'));
    expect(await invoke("app_info")).toEqual({ version: "1.4.0" });
    expect(await invoke("app_info")).toEqual({ version: "1.4.0" });
    expect(options).toHaveBeenCalledTimes(1);
    expect(fetch.mock.calls[0]?.[0]).toBe("/ipc/app_info");
    expect(fetch.mock.calls[0]?.[1]?.body).toBe("{}");
  });

  it("rejects with the command's failure text", async () => {
    const { invoke } = channel(() => reply(JSON.stringify("invalid args `path` for command `x`"), 400));
    await expect(invoke("x", {})).rejects.toBe("invalid args `path` for command `x`");
  });

  it("rejects with a text when the channel itself fails", async () => {
    const { invoke } = channel(() => Promise.reject(new TypeError("Load failed")));
    await expect(invoke("app_info")).rejects.toBe("Load failed");
  });

  it.each([
    ["headless", "db_transaction", true],
    ["headless", "db_execute", true],
    ["headless", "db_select", false],
    ["headless", "backup_create", false],
    ["window", "db_transaction", false],
  ] as const)("in the %s shell, %s outlives the page: %s", async (transport, cmd, keepalive) => {
    const { fetch, invoke } = channel(() => reply("[]"), { transport });
    await invoke(cmd, { statements: [] });
    expect(fetch.mock.calls[0]?.[1]?.keepalive === true).toBe(keepalive);
  });

  it("sends writes as ordinary fetches once the ones in flight would pass the keepalive budget", async () => {
    const pending: ((r: Response) => void)[] = [];
    const { fetch, invoke } = channel(() => new Promise<Response>((resolve) => pending.push(resolve)));
    const sql = "x".repeat(KEEPALIVE_BUDGET_BYTES / 2 - 100);
    const calls = [invoke("db_execute", { sql }), invoke("db_execute", { sql }), invoke("db_execute", { sql })];
    const big = invoke("db_execute", { sql: "y".repeat(KEEPALIVE_BUDGET_BYTES) });
    expect(fetch.mock.calls.map((c) => c[1]?.keepalive === true)).toEqual([true, true, false, false]);
    pending.shift()!(reply("{}"));
    await calls[0];
    const later = invoke("db_execute", { sql: "after the first reply" });
    expect(fetch.mock.calls[4]?.[1]?.keepalive).toBe(true);
    for (const resolve of pending) resolve(reply("{}"));
    await Promise.all([...calls, big, later]);
  });
});

describe("previewUrl", () => {
  it.each([
    ["/home/ada/Materials/week 1.pdf", "window", null, "quillbee-file://localhost/home/ada/Materials/week%201.pdf"],
    ["/m/a#b?c%d.png", "window", null, "quillbee-file://localhost/m/a%23b%3Fc%25d.png"],
    ["/m/é.txt", "headless", "t/k", "/preview/m/%C3%A9.txt?token=t%2Fk"],
    ["/m/x.pdf", "headless", null, "/preview/m/x.pdf"],
  ] as const)("%s in the %s shell", (path, transport, token, url) => {
    expect(previewUrl(path, transport, token)).toBe(url);
  });

  it("keeps separators and makes a relative path absolute", () => {
    expect(encodeFilePath("a/b c")).toBe("/a/b%20c");
  });
});

describe("createInvoke with a credential still being traded", () => {
  it("waits for the page's session, and rejects with the shell's text when there is none", async () => {
    const fetch = vi.fn(async () => reply("{}"));
    const traded = createInvoke(() => ({ transport: "headless", token: Promise.resolve("sess"), fetch }));
    await traded("app_info");
    expect((fetch.mock.calls[0] as unknown[])[1]).toMatchObject({ headers: { "X-Quillbee-Token": "sess" } });
    const spent = createInvoke(() => ({ transport: "headless", token: Promise.reject("This address has been used already."), fetch }));
    await expect(spent("app_info")).rejects.toBe("This address has been used already.");
  });
});
