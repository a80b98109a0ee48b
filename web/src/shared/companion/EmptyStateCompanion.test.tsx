import { afterEach, describe, expect, it } from "vitest";
import { SettingsContext, type SettingsValue } from "../../context/settings";
import { DEFAULT_SETTINGS } from "../../settings";
import { cleanup, render } from "../../test/render";
import { EmptyState, KitProvider, NO_SLOTS } from "../../ui";
import { EmptyStateCompanion } from "./EmptyStateCompanion";

afterEach(cleanup);

const slots = { ...NO_SLOTS, emptyArt: (art: Parameters<typeof EmptyStateCompanion>[0]) => <EmptyStateCompanion {...art} /> };
const withCompanion = (show: boolean): SettingsValue => ({
  settings: { ...DEFAULT_SETTINGS, companion: { ...DEFAULT_SETTINGS.companion, show } },
  updateSettings: async () => {},
});

describe("the companion in empty states", () => {
  it.each([
    [true, 1],
    [false, 0],
  ])("with companion.show %s draws %i companions", async (show, n) => {
    const r = await render(
      <SettingsContext.Provider value={withCompanion(show)}>
        <KitProvider slots={slots}>
          <EmptyState title="Nothing yet">Add one.</EmptyState>
        </KitProvider>
      </SettingsContext.Provider>,
    );
    expect(r.container.querySelectorAll("svg.companion")).toHaveLength(n);
    expect(r.container.textContent).toContain("Nothing yet");
  });

  it("keeps the default companion where no settings are provided", async () => {
    const r = await render(
      <KitProvider slots={slots}>
        <EmptyState title="Nothing yet" compact mood="idle" />
      </KitProvider>,
    );
    expect(r.container.querySelector("svg.companion")!.getAttribute("data-mood")).toBe("idle");
  });
});
