import { describe, expect, it } from "vitest";
import { isWorkerScript, START_DATABASE_SCRIPT, withDatabaseWorkerStart } from "./databaseWorker.ts";

describe("the workers' scripts in the build", () => {
  it.each([
    ["assets/databaseWorkerEntry-DYlzlDyA.js", true],
    ["assets/storeCopyWorkerEntry-Dw8XeOir.js", true],
    ["assets/databaseWorkerServer-Cc5oA1m0.js", false],
    ["assets/app-DBpfStzT.js", false],
    ["app.html", false],
  ])("knows whether %s is a worker's script (%s)", (file, worker) => {
    expect(isWorkerScript(file, ["databaseWorkerEntry", "storeCopyWorkerEntry"])).toBe(worker);
  });
});

describe("the database worker's start in the app page's head", () => {
  const page = [
    "<html><head>",
    '<meta charset="UTF-8" />',
    '<script src="/start-frame.js"></script>',
    '<script type="module" src="/assets/app.js"></script>',
    "</head><body></body></html>",
  ].join("\n");

  it("comes before every other script, naming the worker's script and name and the file the head reads", () => {
    const html = withDatabaseWorkerStart(page, { script: "/assets/databaseWorkerEntry-x.js", name: "quillbee-database-fed db:local", read: "db:local" });
    const meta = html.indexOf(
      '<meta name="quillbee-database-worker" content="/assets/databaseWorkerEntry-x.js" data-name="quillbee-database-fed db:local" data-read="db:local" />',
    );
    const start = html.indexOf(`<script src="${START_DATABASE_SCRIPT}"></script>`);
    expect(meta).toBeGreaterThan(html.indexOf("charset"));
    expect(start).toBeGreaterThan(meta);
    expect(start).toBeLessThan(html.indexOf("/start-frame.js"));
  });

  it("keeps what it names inside its attributes", () => {
    const html = withDatabaseWorkerStart(page, { script: '/a"b.js', name: "quillbee-database", read: null });
    expect(html).toContain('content="/a&quot;b.js" data-name="quillbee-database" />');
    expect(withDatabaseWorkerStart(page, { script: "/w.js", name: "n", read: 'db:<"x">' })).toContain('data-read="db:&lt;&quot;x&quot;>"');
  });

  it("goes at the end of the head of a page without scripts", () => {
    const html = withDatabaseWorkerStart("<html><head><title>t</title></head><body><script></script></body></html>", { script: "/w.js", name: "n", read: null });
    expect(html.indexOf(START_DATABASE_SCRIPT)).toBeLessThan(html.indexOf("</head>"));
  });
});
