import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { ShellCheck, type AppInfo } from "./ShellCheck";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const info: AppInfo = {
  version: "1.4.0",
  schemaVersion: 5,
  dataDir: "/home/student/Library/Application Support/Quillbee",
  dbPath: "",
  backupsDir: "",
  materialsDir: "",
  startupError: null,
};

let container: HTMLDivElement | null = null;

async function render(loadInfo: () => Promise<AppInfo>) {
  container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  await act(async () => root.render(<ShellCheck loadInfo={loadInfo} />));
  return { container, unmount: () => act(() => root.unmount()) };
}

afterEach(() => {
  container?.remove();
  container = null;
});

describe("ShellCheck", () => {
  it("shows the version and data folder from app_info", async () => {
    const { container, unmount } = await render(async () => info);
    expect(container.querySelector('[data-testid="version"]')?.textContent).toBe("1.4.0");
    expect(container.querySelector('[data-testid="data-dir"]')?.textContent).toBe(info.dataDir);
    expect(container.textContent).not.toContain("Start-up error");
    await unmount();
  });

  it("shows a start-up error that app_info reports", async () => {
    const { container, unmount } = await render(async () => ({ ...info, startupError: "database disk image is malformed" }));
    expect(container.textContent).toContain("database disk image is malformed");
    await unmount();
  });

  it("shows the failure text when the command fails", async () => {
    const { container, unmount } = await render(() => Promise.reject("Command app_info not found"));
    expect(container.querySelector('[role="alert"]')?.textContent).toBe("Command app_info not found");
    await unmount();
  });
});
