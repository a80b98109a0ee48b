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

  it("comes before every other script, naming the worker's script and name", () => {
    const html = withDatabaseWorkerStart(page, "/assets/databaseWorkerEntry-x.js", "quillbee-database db:local");
    const meta = html.indexOf('<meta name="quillbee-database-worker" content="/assets/databaseWorkerEntry-x.js" data-name="quillbee-database db:local" />');
    const start = html.indexOf(`<script src="${START_DATABASE_SCRIPT}"></script>`);
    expect(meta).toBeGreaterThan(html.indexOf("charset"));
    expect(start).toBeGreaterThan(meta);
    expect(start).toBeLessThan(html.indexOf("/start-frame.js"));
  });

  it("keeps what it names inside its attributes", () => {
    const html = withDatabaseWorkerStart(page, '/a"b.js', "quillbee-database <db:\"x\">");
    expect(html).toContain('content="/a&quot;b.js" data-name="quillbee-database &lt;db:&quot;x&quot;>"');
  });

  it("goes at the end of the head of a page without scripts", () => {
    const html = withDatabaseWorkerStart("<html><head><title>t</title></head><body><script></script></body></html>", "/w.js", "n");
    expect(html.indexOf(START_DATABASE_SCRIPT)).toBeLessThan(html.indexOf("</head>"));
  });
});
