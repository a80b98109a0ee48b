import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Playlist } from "../../../cloud";
import { cleanup, click, key, render } from "../../../test/render";
import { typeInto } from "../../../test/testApp";
import { PlaylistList } from "./PlaylistList";

afterEach(() => cleanup());

const lists: Playlist[] = ["Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"].map((name, i) => ({
  uri: `spotify:playlist:${name.toLowerCase()}`,
  name,
  imageUrl: null,
  tracks: i === 0 ? 1 : 10 * i,
  owner: i === 2 ? "Sam" : "",
}));

async function show(initial: string[]) {
  const saved: string[][] = [];
  const played: string[] = [];
  function Harness() {
    const [pinned, setPinned] = useState(initial);
    return (
      <PlaylistList
        playlists={lists}
        pinned={pinned}
        onPinned={(next) => {
          saved.push(next);
          setPinned(next);
        }}
        onPlay={(uri) => played.push(uri)}
      />
    );
  }
  await render(<Harness />);
  return { saved, played };
}

const names = () => [...document.querySelectorAll(".music-row-name")].map((n) => n.textContent);
const heads = () => [...document.querySelectorAll(".music-list-head")].map((n) => n.textContent);

describe("the playlist list", () => {
  it("pins with the star, shows favourites first and moves them with Alt+↑/↓, held at the ends", async () => {
    const { saved, played } = await show([]);
    expect(document.body.textContent).toContain("Tip: tap the ☆ on a playlist to pin it to the top.");
    expect(document.body.textContent).toContain("1 song");
    expect(document.body.textContent).toContain("20 songs, by Sam");
    await click(document.querySelector('[aria-label="Add Delta to favourites"]'));
    await click(document.querySelector('[aria-label="Add Bravo to favourites"]'));
    expect(saved.at(-1)).toEqual(["spotify:playlist:delta", "spotify:playlist:bravo"]);
    expect(heads()).toEqual(["FavouritesDrag to reorder", "All playlists"]);
    expect(names().slice(0, 3)).toEqual(["Delta", "Bravo", "Alpha"]);
    const bravo = document.querySelector<HTMLElement>('[title="Play Bravo (⌥↑/⌥↓ to reorder)"]')!;
    await key(bravo, { key: "ArrowUp", altKey: true });
    expect(names().slice(0, 2)).toEqual(["Bravo", "Delta"]);
    await key(document.querySelector('[title="Play Bravo (⌥↑/⌥↓ to reorder)"]')!, { key: "ArrowUp", altKey: true });
    expect(saved).toHaveLength(3);
    await click(document.querySelector('[title="Play Alpha"]'));
    expect(played).toEqual(["spotify:playlist:alpha"]);
    await click(document.querySelector('[aria-label="Remove Bravo from favourites"]'));
    expect(saved.at(-1)).toEqual(["spotify:playlist:delta"]);
  });

  it("searches by name or owner, hides the reorder hint while searching, and says when nothing matches", async () => {
    await show(["spotify:playlist:alpha", "spotify:playlist:charlie"]);
    await typeInto(document.querySelector('input[aria-label="Search your playlists"]'), "sam");
    expect(names()).toEqual(["Charlie"]);
    expect(heads()).toEqual(["Favourites"]);
    await typeInto(document.querySelector('input[aria-label="Search your playlists"]'), "zulu");
    expect(document.body.textContent).toContain("No playlists match “zulu”.");
  });
});
