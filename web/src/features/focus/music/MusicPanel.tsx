// The Focus page's "Music" panel: what Spotify plays, its controls, the focus playlists and the
// student's own, and the ambient sounds under them. Spotify failures never block focusing: they
// become a banner, the preview mode or the embedded player.
import { ExternalLink, Music, Pause, Play, SkipBack, SkipForward, Volume2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { connect, PLAYLISTS_KEY, spotifyPlaylists, useConnections } from "../../../cloud";
import { useEdition, useNavigation, useSettings } from "../../../context";
import { DEFAULT_PLAYLISTS, embedUrl, NOT_A_SPOTIFY_LINK, parseSpotifyLink, pinnedUris, savedLinks, savePastedLink } from "../../../engines/music";
import { invalidate, useQuery } from "../../../data";
import { Button, IconButton, Input, Segmented, Skeleton, useToast } from "../../../ui";
import { AmbientStrip } from "./AmbientStrip";
import { PlaylistList } from "./PlaylistList";
import type { PlayerSource } from "./playerSource";
import { defaultPlayerSource } from "./sources";
import { useMusicPlayer, type MusicPlayer } from "./useMusicPlayer";
import "./music.css";

export const MUSIC_TEXTS = {
  notInstalled: "Install the Spotify app for Linux to play music from here.",
  notRunningDesktop: "Spotify isn’t open. Pick a playlist below and it will start.",
  notRunningWeb: "Spotify isn’t playing on any of your devices. Pick a playlist below to start.",
  nothing: "Nothing playing. Pick a playlist to start.",
  pick: "Pick a playlist to start.",
  previewConnect: "Spotify’s player here only plays 30-second previews. Connect Spotify (Premium) for full songs.",
  previewReconnect: "Reconnect Spotify once to play full songs here (this player only plays previews).",
  previewPremium: "Full songs on the website need Spotify Premium, so this player plays 30-second previews.",
  needsSignIn: "Spotify needs you to sign in again (this can happen after Quillbee updates).",
  noPlaylists: "No playlists found on your Spotify account.",
  notConnected: "Connect your Spotify account once to see all your playlists here. It takes about 3 minutes and is free.",
} as const;

export function MusicPanel({ source: given }: { source?: PlayerSource }) {
  const { isDesktop } = useEdition();
  const source = useMemo(() => given ?? defaultPlayerSource(isDesktop), [given, isDesktop]);
  const connections = useConnections();
  const connected = connections.loading && connections.data === undefined ? undefined : connections.data?.spotify.connected === true;
  const player = useMusicPlayer({ source, connected });
  const { navigate } = useNavigation();
  const toast = useToast();
  const [tab, setTab] = useState<"focus" | "mine">("focus");
  const [reconnecting, setReconnecting] = useState(false);
  useEffect(() => {
    if (connected) setTab("mine");
  }, [connected]);
  const desktop = source.edition === "desktop";
  const notInstalled = desktop && player.status?.state === "not-installed";
  const openSettings = () => navigate({ name: "settings", section: "music" });

  async function reconnect() {
    setReconnecting(true);
    try {
      await connect("spotify");
      player.clearReason();
      invalidate(PLAYLISTS_KEY);
    } catch (e) {
      toast.show(e instanceof Error ? e.message : String(e), { tone: "error" });
    } finally {
      setReconnecting(false);
    }
  }

  const showOpen = desktop ? player.status !== null && !notInstalled : !player.preview;
  return (
    <section className="focus-panel music-panel" aria-label="Music">
      <div className="music-head">
        <h3>
          <Music size={16} className="text-green" aria-hidden /> Music
        </h3>
        {showOpen && (
          <Button variant="ghost" size="sm" icon={<ExternalLink size={14} />} onClick={() => void player.run("open")}>
            Open Spotify
          </Button>
        )}
      </div>
      {notInstalled ? (
        <p className="music-note">{MUSIC_TEXTS.notInstalled}</p>
      ) : (
        <>
          {player.error && (
            <div className="banner warn" role="alert">
              <div className="grow">{player.error}</div>
              <Button size="sm" onClick={() => void player.retry()}>
                Try again
              </Button>
            </div>
          )}
          {player.preview && <PreviewNotice reason={player.reason!} onConnect={openSettings} onReconnect={reconnect} busy={reconnecting} />}
          <NowPlaying player={player} desktop={desktop} />
          {!player.preview && <Controls player={player} />}
          <Segmented
            label="Playlists"
            value={tab}
            onChange={setTab}
            options={[
              { value: "focus", label: "Focus playlists" },
              { value: "mine", label: "My playlists" },
            ]}
          />
          {tab === "focus" ? (
            <FocusPlaylists player={player} web={!desktop} />
          ) : (
            <MyPlaylists connected={connected === true} onPlay={(uri) => void player.run("play_uri", uri)} onSetup={openSettings} onReconnect={reconnect} busy={reconnecting} />
          )}
        </>
      )}
      <AmbientStrip />
    </section>
  );
}

function PreviewNotice({ reason, onConnect, onReconnect, busy }: { reason: string; onConnect: () => void; onReconnect: () => void; busy: boolean }) {
  if (reason === "connect") {
    return (
      <div className="banner music-preview">
        <div className="grow">{MUSIC_TEXTS.previewConnect}</div>
        <Button size="sm" onClick={onConnect}>
          Connect
        </Button>
      </div>
    );
  }
  if (reason === "reconnect") {
    return (
      <div className="banner music-preview">
        <div className="grow">{MUSIC_TEXTS.previewReconnect}</div>
        <Button size="sm" variant="primary" busy={busy} onClick={onReconnect}>
          Reconnect
        </Button>
      </div>
    );
  }
  return (
    <div className="banner music-preview">
      <div className="grow">{MUSIC_TEXTS.previewPremium}</div>
    </div>
  );
}

function EmbeddedPlayer({ link }: { link: string }) {
  const src = embedUrl(link);
  if (!src) return null;
  return (
    <iframe
      title="Spotify player"
      className="music-embed"
      src={src}
      width="100%"
      height={152}
      loading="lazy"
      allow="autoplay; clipboard-write; encrypted-media; fullscreen; picture-in-picture"
    />
  );
}

/** Seconds since the status was fetched, ticking while a track plays. */
function useProgress(player: MusicPlayer): number {
  const playing = player.status?.state === "playing";
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    setNow(Date.now());
    if (!playing) return;
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, [playing, player.fetchedAt]);
  const base = player.status?.positionS ?? 0;
  return playing ? base + Math.max(0, now - player.fetchedAt) / 1000 : base;
}

function NowPlaying({ player, desktop }: { player: MusicPlayer; desktop: boolean }) {
  const { status } = player;
  const position = useProgress(player);
  const active = status?.state === "playing" || status?.state === "paused";
  if (player.embed && (player.preview || !status || !active)) return <EmbeddedPlayer link={player.embed} />;
  if (player.preview) return <p className="music-note">{MUSIC_TEXTS.pick}</p>;
  if (status && active) {
    const duration = status.durationMs ?? 0;
    const share = duration > 0 ? Math.min(100, ((position * 1000) / duration) * 100) : 0;
    return (
      <div className="music-now">
        {status.artworkUrl ? (
          <img className="music-art" src={status.artworkUrl} alt="" width={64} height={64} />
        ) : (
          <div className="music-art music-art-empty" aria-hidden>
            <Music size={22} />
          </div>
        )}
        <div className="music-track">
          <div className="music-title ellipsis">{status.track}</div>
          <div className="music-artist ellipsis">{status.artist}</div>
          <div className="music-progress" aria-hidden>
            <div style={{ width: `${share}%` }} />
          </div>
        </div>
      </div>
    );
  }
  if (status?.state === "not-running") return <p className="music-note">{desktop ? MUSIC_TEXTS.notRunningDesktop : MUSIC_TEXTS.notRunningWeb}</p>;
  return <p className="music-note">{MUSIC_TEXTS.nothing}</p>;
}

function Controls({ player }: { player: MusicPlayer }) {
  const playing = player.status?.state === "playing";
  return (
    <div className="music-controls">
      <IconButton label="Previous track" onClick={() => void player.run("previous")}>
        <SkipBack size={16} />
      </IconButton>
      <button type="button" className="music-playpause" aria-label={playing ? "Pause music" : "Play music"} title={playing ? "Pause music" : "Play music"} onClick={() => void player.run("playpause")}>
        {playing ? <Pause size={18} /> : <Play size={18} />}
      </button>
      <IconButton label="Next track" onClick={() => void player.run("next")}>
        <SkipForward size={16} />
      </IconButton>
      <Volume2 size={16} className="music-speaker" aria-hidden />
      <input
        type="range"
        min={0}
        max={100}
        aria-label="Spotify volume"
        value={player.volume}
        onChange={(e) => player.chooseVolume(Number(e.target.value))}
      />
    </div>
  );
}

function FocusPlaylists({ player, web }: { player: MusicPlayer; web: boolean }) {
  const { settings, updateSettings } = useSettings();
  const toast = useToast();
  const saved = savedLinks(settings.music.playlists);
  const [link, setLink] = useState("");

  async function playPasted() {
    const text = link.trim();
    if (text === "") return;
    if (web && parseSpotifyLink(text) === null) {
      toast.show(NOT_A_SPOTIFY_LINK, { tone: "error" });
      return;
    }
    await player.run("play_uri", text);
    const next = savePastedLink(saved, text);
    if (next.length !== saved.length || next.some((s, i) => s.uri !== saved[i]?.uri)) {
      await updateSettings("music", { ...settings.music, playlists: next });
    }
    setLink("");
  }

  return (
    <div className="music-focus">
      <div className="music-chips">
        {[...DEFAULT_PLAYLISTS, ...saved].map((p) => (
          <button key={`${p.name}|${p.uri}`} type="button" className="filter-chip" title={`Play ${p.name} in Spotify`} onClick={() => void player.run("play_uri", p.uri)}>
            {p.name}
          </button>
        ))}
      </div>
      <form
        className="music-paste"
        onSubmit={(e) => {
          e.preventDefault();
          void playPasted();
        }}
      >
        <Input aria-label="Spotify link" placeholder="Paste a Spotify playlist or album link" value={link} onChange={(e) => setLink(e.target.value)} />
        <Button size="sm" type="submit" disabled={link.trim() === ""}>
          Play
        </Button>
      </form>
    </div>
  );
}

function MyPlaylists({
  connected,
  onPlay,
  onSetup,
  onReconnect,
  busy,
}: {
  connected: boolean;
  onPlay: (uri: string) => void;
  onSetup: () => void;
  onReconnect: () => void;
  busy: boolean;
}) {
  const { settings, updateSettings } = useSettings();
  const query = useQuery([PLAYLISTS_KEY], () => (connected ? spotifyPlaylists() : Promise.resolve([])), [connected]);
  if (!connected) {
    return (
      <div className="music-mine">
        <p className="music-note">{MUSIC_TEXTS.notConnected}</p>
        <Button size="sm" onClick={onSetup}>
          Set up in Settings
        </Button>
      </div>
    );
  }
  if (query.error && query.data === undefined) {
    const signIn = query.error.toLowerCase().includes("reconnect");
    return (
      <div className="banner warn" role="alert">
        <div className="grow">{signIn ? MUSIC_TEXTS.needsSignIn : query.error}</div>
        {signIn ? (
          <Button size="sm" variant="primary" busy={busy} onClick={onReconnect}>
            Reconnect
          </Button>
        ) : (
          <Button size="sm" onClick={query.reload}>
            Retry
          </Button>
        )}
      </div>
    );
  }
  if (query.data === undefined) return <Skeleton height={40} count={3} />;
  if (query.data.length === 0) return <p className="music-note">{MUSIC_TEXTS.noPlaylists}</p>;
  return (
    <PlaylistList
      playlists={query.data}
      pinned={pinnedUris(settings.music.pinned)}
      onPinned={(pinned) => void updateSettings("music", { ...settings.music, pinned })}
      onPlay={onPlay}
    />
  );
}
