import { describe, expect, it } from "vitest";
import { isWorkerScript } from "./databaseWorker.ts";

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
