// "Ambient sounds" under the music: one chip per sound and, while one plays, its volume. The engine
// is the page's one, so a sound keeps playing after the student leaves the Focus page.
import { Volume2 } from "lucide-react";
import { useSyncExternalStore } from "react";
import { AMBIENT_SOUNDS, ambientEngine, type AmbientEngine } from "../../../engines/music";
import { FilterChip } from "../../../ui";

export function AmbientStrip({ engine: given }: { engine?: AmbientEngine }) {
  const engine = given ?? ambientEngine();
  const snapshot = useSyncExternalStore(
    (l) => engine.subscribe(l),
    () => `${engine.current ?? ""}|${engine.volume}`,
  );
  const [current] = snapshot.split("|");
  const press = (key: (typeof AMBIENT_SOUNDS)[number]["key"]) => {
    try {
      if (current === key) engine.stop();
      else engine.play(key);
    } catch {
      // Without Web Audio there is nothing to play; the strip simply stays silent.
    }
  };
  return (
    <div className="music-ambient">
      <div className="music-ambient-head">
        <h3>Ambient sounds</h3>
        <span className="music-list-hint">Plays under your music</span>
      </div>
      <div className="music-chips">
        {AMBIENT_SOUNDS.map((s) => (
          <FilterChip key={s.key} active={current === s.key} onClick={() => press(s.key)}>
            {s.label}
          </FilterChip>
        ))}
      </div>
      {current !== "" && (
        <div className="music-controls">
          <Volume2 size={16} className="music-speaker" aria-hidden />
          <input
            type="range"
            min={0}
            max={100}
            aria-label="Ambient volume"
            value={Math.round(engine.volume * 100)}
            onChange={(e) => engine.setVolume(Number(e.target.value) / 100)}
          />
        </div>
      )}
    </div>
  );
}
