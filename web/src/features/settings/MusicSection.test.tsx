import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useNavigation } from "../../context";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { byText, click } from "../../test/render";
import { closeApp, openDatabase, renderApp, settle } from "../../test/testApp";
import { SettingsPage } from "./SettingsPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

function Routed() {
  const { route } = useNavigation();
  return <SettingsPage section={route.name === "settings" ? route.section : undefined} />;
}

const stored = (key: string) => {
  const row = db.raw.exec({ sql: "SELECT value FROM settings WHERE key = ?", bind: [key], rowMode: "object", returnValue: "resultRows" })[0] as { value: string } | undefined;
  return row ? JSON.parse(row.value) : null;
};

describe("Settings › Music", () => {
  it("lists the saved links, removes one, and switches the break chime", async () => {
    const links = [
      { name: "My playlist 1", uri: "spotify:playlist:aaa" },
      { name: "My album", uri: "https://open.spotify.com/album/bbb" },
    ];
    await db.execute("INSERT INTO settings (key, value) VALUES ('music', ?1)", [JSON.stringify({ playlists: links, pinned: ["spotify:playlist:x"] })]);
    const t = await renderApp(db, <Routed />);
    await act(async () => t.app().navigate({ name: "settings", section: "music" }));
    await settle();
    const page = document.body.textContent ?? "";
    expect(page).toContain("Focus plays music in Spotify’s own player. Connect your account to also see your own playlists.");
    expect(page).toContain("Playlists and albums you pasted in Focus.");
    expect(page).toContain("https://open.spotify.com/album/bbb");
    const removeAlbum = [...document.querySelectorAll(".settings-row")].find((r) => r.textContent?.includes("My album"))!.querySelector("button")!;
    await click(removeAlbum);
    await settle();
    expect(stored("music").playlists).toEqual([links[0]]);
    expect(stored("music").pinned).toEqual(["spotify:playlist:x"]);
    await click(document.querySelector('[role="switch"][aria-label="Break chime"]') ?? byText(document.body, "Break chime"));
    await settle();
    expect(stored("focus").chime).toBe(false);
  });

  it("shows no saved-links group when nothing was pasted", async () => {
    const t = await renderApp(db, <Routed />);
    await act(async () => t.app().navigate({ name: "settings", section: "music" }));
    await settle();
    expect(document.body.textContent).not.toContain("Saved links");
    expect(document.body.textContent).toContain("Chime at the start and end of breaks");
  });
});
