import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../../data/memoryDatabase";
import type { AmbientEngine, AmbientKey } from "../../../engines/music";
import type { PlayerStatus } from "../../../platform";
import { byText, click } from "../../../test/render";
import { advance, closeApp, openDatabase, renderApp, settle, typeInto } from "../../../test/testApp";
import { AmbientStrip } from "./AmbientStrip";
import { desktopPlayerSource } from "./desktopPlayer";
import { MusicPanel } from "./MusicPanel";
import type { PlayerSource } from "./playerSource";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const EMPTY: PlayerStatus = { state: "stopped", track: "", artist: "", album: "", artworkUrl: "", durationMs: 0, positionS: 0, volume: 0 };

/** The native bridge's two Spotify methods over a status the test sets, recording each control. */
function fakeBridge(initial: Partial<PlayerStatus>) {
  let status: PlayerStatus = { ...EMPTY, ...initial };
  const controls: [string, unknown][] = [];
  let reads = 0;
  return {
    controls,
    reads: () => reads,
    set: (next: Partial<PlayerStatus>) => (status = { ...status, ...next }),
    bridge: {
      spotifyStatus: async () => {
        reads += 1;
        return status;
      },
      spotifyControl: async (action: string, value?: number | string | null) => {
        controls.push([action, value]);
        if (action === "volume") status = { ...status, volume: Number(value) };
        return status;
      },
    },
  };
}

const slider = (label: string) => document.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
const text = () => document.querySelector(".music-panel")!.textContent ?? "";

describe("Music panel, desktop", () => {
  it.each([
    ["not-running", "Spotify isn’t open. Pick a playlist below and it will start."],
    ["stopped", "Nothing playing. Pick a playlist to start."],
  ] as const)("%s: %s", async (state, expected) => {
    const fake = fakeBridge({ state });
    await renderApp(db, <MusicPanel source={desktopPlayerSource(fake.bridge)} />);
    expect(text()).toContain(expected);
    expect(byText(document.body, "Open Spotify", "button")).not.toBeNull();
  });

  it("not installed: only the Linux install line, no controls", async () => {
    const fake = fakeBridge({ state: "not-installed" });
    await renderApp(db, <MusicPanel source={desktopPlayerSource(fake.bridge)} />);
    expect(text()).toContain("Install the Spotify app for Linux to play music from here.");
    expect(document.querySelector('[aria-label="Play music"]')).toBeNull();
    expect(byText(document.body, "Open Spotify", "button")).toBeNull();
    expect(byText(document.body, "Focus playlists", "button")).toBeNull();
  });

  it("shows the track playing and polls every 4 s", async () => {
    const fake = fakeBridge({ state: "playing", track: "Weightless Hours", artist: "Lumen Field", durationMs: 200_000, positionS: 50, volume: 40 });
    await renderApp(db, <MusicPanel source={desktopPlayerSource(fake.bridge)} />);
    expect(text()).toContain("Weightless Hours");
    expect(text()).toContain("Lumen Field");
    expect(document.querySelector('[aria-label="Pause music"]')).not.toBeNull();
    const reads = fake.reads();
    await advance(4000);
    await settle();
    expect(fake.reads()).toBe(reads + 1);
    fake.set({ state: "paused" });
    await advance(4000);
    await settle();
    expect(document.querySelector('[aria-label="Play music"]')).not.toBeNull();
  });

  it("moving the volume from 20 to 80 sends exactly one volume action, 250 ms after the last move", async () => {
    const fake = fakeBridge({ state: "playing", track: "T", volume: 20 });
    await renderApp(db, <MusicPanel source={desktopPlayerSource(fake.bridge)} />);
    expect(slider("Spotify volume").value).toBe("20");
    for (const v of ["35", "50", "65", "80"]) {
      await typeInto(slider("Spotify volume"), v);
      await advance(100);
    }
    expect(slider("Spotify volume").value).toBe("80");
    expect(fake.controls).toEqual([]);
    await advance(149);
    expect(fake.controls).toEqual([]);
    await advance(1);
    await settle();
    expect(fake.controls).toEqual([["volume", "80"]]);
  });

  it("plays a focus playlist, and a pasted link is saved under its made-up name", async () => {
    const fake = fakeBridge({ state: "not-running" });
    const t = await renderApp(db, <MusicPanel source={desktopPlayerSource(fake.bridge)} />);
    await click(document.querySelector('[title="Play Peaceful Piano in Spotify"]'));
    await settle();
    expect(fake.controls).toEqual([["play_uri", "spotify:playlist:37i9dQZF1DX4sWSpwq3LiO"]]);
    await typeInto(document.querySelector('input[aria-label="Spotify link"]'), "  https://open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy ");
    await click(byText(document.body, "Play", "button"));
    await settle();
    expect(fake.controls[1]).toEqual(["play_uri", "https://open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy"]);
    expect(t.app().settings.music.playlists).toEqual([{ name: "My album", uri: "https://open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy" }]);
    expect(document.querySelector('[title="Play My album in Spotify"]')).not.toBeNull();
    expect(document.querySelector<HTMLInputElement>('input[aria-label="Spotify link"]')!.value).toBe("");
  });

  it("a failed action shows its text with Try again", async () => {
    const fake = fakeBridge({ state: "paused", track: "T" });
    fake.bridge.spotifyControl = async () => {
      throw "Spotify didn’t respond: timeout";
    };
    await renderApp(db, <MusicPanel source={desktopPlayerSource(fake.bridge)} />);
    await click(document.querySelector('[aria-label="Next track"]'));
    await settle();
    expect(document.querySelector('.music-panel [role="alert"]')!.textContent).toContain("Spotify didn’t respond: timeout");
    // The next poll keeps it; "Try again" reads the status and clears it.
    await advance(4000);
    await settle();
    expect(document.querySelector('.music-panel [role="alert"]')).not.toBeNull();
    await click(byText(document.body, "Try again", "button"));
    await settle();
    expect(document.querySelector('.music-panel [role="alert"]')).toBeNull();
  });
});

describe("Music panel, web without a Spotify connection", () => {
  it("previews: the notice with Connect, no polling, and a chosen playlist in the embedded player", async () => {
    const calls: string[] = [];
    const source: PlayerSource = {
      edition: "web",
      status: async () => {
        calls.push("status");
        return EMPTY;
      },
      control: async (action) => {
        calls.push(action);
        return EMPTY;
      },
    };
    await renderApp(db, <MusicPanel source={source} />);
    expect(text()).toContain("Spotify’s player here only plays 30-second previews. Connect Spotify (Premium) for full songs.");
    expect(byText(document.body, "Connect", "button")).not.toBeNull();
    expect(text()).toContain("Pick a playlist to start.");
    expect(document.querySelector('[aria-label="Play music"]')).toBeNull();
    await click(document.querySelector('[title="Play Deep Focus in Spotify"]'));
    await settle();
    const frame = document.querySelector<HTMLIFrameElement>('iframe[title="Spotify player"]')!;
    expect(frame.getAttribute("src")).toBe("https://open.spotify.com/embed/playlist/37i9dQZF1DWZeKCadgRdKQ?utm_source=quillbee&theme=0");
    await advance(15_000);
    await settle();
    expect(calls).toEqual([]);
    await click(byText(document.body, "My playlists", "button"));
    expect(text()).toContain("Connect your Spotify account once to see all your playlists here. It takes about 3 minutes and is free.");
  });
});

describe("Ambient sounds", () => {
  function fakeEngine() {
    const listeners = new Set<() => void>();
    const calls: string[] = [];
    const engine: AmbientEngine & { calls: string[] } = {
      calls,
      current: null as AmbientKey | null,
      volume: 0.5,
      play(key) {
        calls.push(`play ${key}`);
        (engine as { current: AmbientKey | null }).current = key;
        listeners.forEach((l) => l());
      },
      stop() {
        calls.push("stop");
        (engine as { current: AmbientKey | null }).current = null;
        listeners.forEach((l) => l());
      },
      setVolume(v) {
        calls.push(`volume ${v}`);
        (engine as { volume: number }).volume = v;
        listeners.forEach((l) => l());
      },
      subscribe(l) {
        listeners.add(l);
        return () => listeners.delete(l);
      },
    };
    return engine;
  }

  it("switches with another chip and stops with the playing one", async () => {
    const engine = fakeEngine();
    await renderApp(db, <AmbientStrip engine={engine} />);
    expect(document.querySelector('input[aria-label="Ambient volume"]')).toBeNull();
    await click(byText(document.body, "Rain", "button"));
    expect(byText(document.body, "Rain", "button")!.getAttribute("aria-pressed")).toBe("true");
    await typeInto(slider("Ambient volume"), "30");
    await click(byText(document.body, "Fireplace", "button"));
    await click(byText(document.body, "Fireplace", "button"));
    expect(engine.calls).toEqual(["play rain", "volume 0.3", "play fire", "stop"]);
    expect(document.querySelector('input[aria-label="Ambient volume"]')).toBeNull();
  });
});
