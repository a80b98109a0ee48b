// The Music panel's player state: the polled status, the error text, the volume being chosen, the
// embedded player's link and, on the web, the preview reason that puts the panel into preview mode.
import { useCallback, useEffect, useRef, useState } from "react";
import { NOT_A_SPOTIFY_LINK, parseSpotifyLink, SpotifyPlayerError } from "../../../engines/music";
import type { PlayerStatus } from "../../../platform";
import type { PlayerAction, PlayerSource } from "./playerSource";

export type PreviewReason = "connect" | "reconnect" | "premium";

export const POLL_MS = { desktop: 4000, web: 5000 } as const;
/** The slider sends its value once the student has stopped moving it this long. */
export const VOLUME_DEBOUNCE_MS = 250;
export const NO_DEVICE_TEXT = "Open Spotify on your phone or computer, or pick a playlist below to play it here.";

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

export interface MusicPlayerOptions {
  source: PlayerSource;
  /** Web: whether the account has a Spotify connection; undefined while the connections load. */
  connected: boolean | undefined;
}

export function useMusicPlayer({ source, connected }: MusicPlayerOptions) {
  const web = source.edition === "web";
  const [status, setStatus] = useState<PlayerStatus | null>(null);
  const [fetchedAt, setFetchedAt] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [chosenVolume, setChosenVolume] = useState<number | null>(null);
  const [embed, setEmbed] = useState<string | null>(null);
  const [reason, setReason] = useState<PreviewReason | null>(null);
  const preview = web && reason !== null;
  const volumeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (volumeTimer.current) clearTimeout(volumeTimer.current);
    };
  }, []);

  const take = useCallback((next: PlayerStatus) => {
    if (!alive.current) return;
    setStatus(next);
    setFetchedAt(Date.now());
  }, []);

  /** A poll leaves an action's error standing (it would vanish within seconds); "Try again" clears it. */
  const refresh = useCallback(async (clearError = false) => {
    try {
      take(await source.status());
      if (alive.current && clearError) setError(null);
    } catch (e) {
      if (!alive.current) return;
      if (web && e instanceof SpotifyPlayerError && e.reason !== "no-device") setReason(e.reason);
      else setError(message(e));
    }
  }, [source, take, web]);

  // The connection decides the web panel's mode: previews until Spotify is connected.
  useEffect(() => {
    if (!web || connected === undefined) return;
    if (!connected) setReason("connect");
    else setReason((r) => (r === "connect" ? null : r));
  }, [web, connected]);

  const polling = web ? connected === true && reason === null : true;
  useEffect(() => {
    if (!polling) return;
    source.preload?.();
    void refresh();
    const tick = setInterval(() => {
      if (document.visibilityState !== "hidden") void refresh();
    }, POLL_MS[source.edition]);
    const onVisible = () => {
      if (document.visibilityState === "visible") void refresh();
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      clearInterval(tick);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [polling, refresh, source]);

  const run = useCallback(
    async (action: PlayerAction, value?: string | number | null) => {
      if (web && !preview && (action === "play_uri" || action === "playpause")) source.ensureBrowserPlayer?.();
      if (preview) {
        if (action !== "play_uri") return;
        const uri = parseSpotifyLink(String(value ?? ""));
        if (uri) {
          setEmbed(uri);
          setError(null);
        } else setError(NOT_A_SPOTIFY_LINK);
        return;
      }
      try {
        take(await source.control(action, value));
        if (!alive.current) return;
        setError(null);
        setEmbed(null);
      } catch (e) {
        if (!alive.current) return;
        if (web && e instanceof SpotifyPlayerError) {
          if (e.reason !== "no-device") setReason(e.reason);
          if (action === "play_uri") setEmbed(parseSpotifyLink(String(value ?? "")));
          else if (e.reason === "no-device") setError(NO_DEVICE_TEXT);
        } else setError(message(e));
      }
    },
    [preview, source, take, web],
  );

  const chooseVolume = useCallback(
    (v: number) => {
      setChosenVolume(v);
      if (volumeTimer.current) clearTimeout(volumeTimer.current);
      volumeTimer.current = setTimeout(() => {
        volumeTimer.current = null;
        void run("volume", v);
      }, VOLUME_DEBOUNCE_MS);
    },
    [run],
  );

  return {
    status,
    fetchedAt,
    error,
    embed,
    reason,
    preview,
    volume: chosenVolume ?? status?.volume ?? 50,
    retry: () => refresh(true),
    run,
    chooseVolume,
    clearReason: () => setReason(null),
  };
}

export type MusicPlayer = ReturnType<typeof useMusicPlayer>;
