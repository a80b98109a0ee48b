// The in-browser player (Spotify's Web Playback SDK): makes this browser a playback device on
// desktop browsers. The script loads once and lazily; the player is made once, and a failure
// discards it so that the next use starts over.
import { accessToken } from "../../../cloud";
import { isSdkSupportedUA, SpotifyPlayerError } from "../../../engines/music";

export const SPOTIFY_SDK_HOST: string = (import.meta.env?.VITE_QUILLBEE_SPOTIFY_SDK as string | undefined) ?? "https://sdk.scdn.co";
export const PLAYER_NAME = "Quillbee (this browser)";
export const READY_TIMEOUT_MS = 15_000;

export const BROWSER_PLAYER_TEXTS = {
  load: "Couldn’t load Spotify’s player.",
  timeout: "Spotify’s player didn’t start.",
  premium: "Playing full songs on the website needs Spotify Premium.",
  reconnect: "Reconnect Spotify once to play full songs here.",
  unsupported: (message: string) => `This browser can’t play Spotify (${message || "unsupported"}).`,
} as const;

interface SdkPlayer {
  addListener(event: string, cb: (arg: { device_id?: string; message?: string }) => void): void;
  connect(): Promise<boolean>;
  disconnect(): void;
  activateElement?(): Promise<void>;
}
interface SdkWindow {
  Spotify?: { Player: new (options: { name: string; getOAuthToken: (cb: (t: string) => void) => void; volume: number }) => SdkPlayer };
  onSpotifyWebPlaybackSDKReady?: () => void;
}

export interface BrowserPlayerDeps {
  win?: Window & SdkWindow;
  token?: () => Promise<string>;
  setTimeout?: (fn: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
}

export function createBrowserPlayer(deps: BrowserPlayerDeps = {}) {
  const win = deps.win ?? (window as Window & SdkWindow);
  const token = deps.token ?? (() => accessToken("spotify"));
  const later = deps.setTimeout ?? ((fn, ms) => setTimeout(fn, ms));
  const cancel = deps.clearTimeout ?? ((h) => clearTimeout(h as number));
  let loading: Promise<void> | null = null;
  let player: SdkPlayer | null = null;
  let device: Promise<string> | null = null;

  const supported = () => isSdkSupportedUA(win.navigator.userAgent, win.navigator.maxTouchPoints ?? 0);

  function load(): Promise<void> {
    if (win.Spotify?.Player) return Promise.resolve();
    if (!loading) {
      loading = new Promise<void>((resolve, reject) => {
        win.onSpotifyWebPlaybackSDKReady = () => resolve();
        const script = win.document.createElement("script");
        script.src = `${SPOTIFY_SDK_HOST.replace(/\/+$/, "")}/spotify-player.js`;
        script.async = true;
        script.onerror = () => {
          script.remove();
          reject(new Error(BROWSER_PLAYER_TEXTS.load));
        };
        win.document.head.appendChild(script);
      }).catch((e: unknown) => {
        loading = null;
        throw e;
      });
    }
    return loading;
  }

  function discard(): void {
    try {
      player?.disconnect();
    } catch {
      // already gone
    }
    player = null;
    device = null;
  }

  function start(): Promise<string> {
    return load().then(
      () =>
        new Promise<string>((resolve, reject) => {
          const made = new win.Spotify!.Player({
            name: PLAYER_NAME,
            volume: 0.6,
            getOAuthToken: (cb) => void token().then(cb, () => {}),
          });
          player = made;
          const timer = later(() => fail(new Error(BROWSER_PLAYER_TEXTS.timeout)), READY_TIMEOUT_MS);
          const fail = (e: Error) => {
            cancel(timer);
            if (player === made) discard();
            reject(e);
          };
          made.addListener("ready", ({ device_id }) => {
            cancel(timer);
            resolve(device_id ?? "");
          });
          made.addListener("account_error", () => fail(new SpotifyPlayerError("premium", BROWSER_PLAYER_TEXTS.premium)));
          made.addListener("authentication_error", () => fail(new SpotifyPlayerError("reconnect", BROWSER_PLAYER_TEXTS.reconnect)));
          made.addListener("initialization_error", ({ message }) => fail(new Error(BROWSER_PLAYER_TEXTS.unsupported(message ?? ""))));
          void made.connect();
        }),
    );
  }

  return {
    supported,
    /** Starts loading the script; errors are the caller's to ignore. */
    preload(): void {
      if (supported()) load().catch(() => {});
    },
    /** The player's device id, starting it when needed. */
    deviceId(): Promise<string> {
      if (!supported()) return Promise.reject(new Error(BROWSER_PLAYER_TEXTS.unsupported("")));
      if (!device) {
        device = start();
        device.catch(() => {
          device = null;
        });
      }
      return device;
    },
    /** Inside a click: makes sure the player exists and lets it make sound (autoplay rules). */
    ensure(): void {
      if (!supported()) return;
      void this.deviceId().catch(() => {});
      void player?.activateElement?.()?.catch?.(() => {});
    },
  };
}

export type BrowserPlayer = ReturnType<typeof createBrowserPlayer>;
