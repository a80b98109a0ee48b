// The student's own Spotify playlists: search, favourites pinned to the top in their own order
// (drag, or Alt+↑/Alt+↓ on a favourite), and the rest in the account's order.
import { GripVertical, Music, Star } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import type { Playlist } from "../../../cloud";
import { movePinned, splitFavourites, togglePin } from "../../../engines/music";
import { Input, cls } from "../../../ui";

/** Above this many playlists a search field is offered. */
const SEARCH_FROM = 6;

export function PlaylistList({
  playlists,
  pinned,
  onPinned,
  onPlay,
}: {
  playlists: Playlist[];
  pinned: string[];
  onPinned: (pinned: string[]) => void;
  onPlay: (uri: string) => void;
}) {
  const [search, setSearch] = useState("");
  const [dragging, setDragging] = useState<string | null>(null);
  const [over, setOver] = useState<string | null>(null);
  const term = search.trim().toLowerCase();
  const shown = term === "" ? playlists : playlists.filter((p) => p.name.toLowerCase().includes(term) || p.owner.toLowerCase().includes(term));
  const { favourites, rest } = splitFavourites(shown, pinned);
  const draggable = term === "" && favourites.length >= 2;
  const pinnedShown = splitFavourites(playlists, pinned).favourites.map((p) => p.uri);

  // Moves keep the pins of playlists the account no longer lists, in case they come back.
  const moveTo = (uri: string, target: string) => {
    if (uri !== target && pinned.includes(target)) onPinned(movePinned(pinned, uri, pinned.indexOf(target)));
  };
  const onKey = (e: KeyboardEvent, uri: string) => {
    if (!e.altKey || (e.key !== "ArrowUp" && e.key !== "ArrowDown")) return;
    e.preventDefault();
    const neighbour = pinnedShown[pinnedShown.indexOf(uri) + (e.key === "ArrowUp" ? -1 : 1)];
    if (neighbour) moveTo(uri, neighbour);
  };

  const row = (p: Playlist, favourite: boolean) => (
    <li
      key={p.uri}
      className={cls("music-row", dragging === p.uri && "dragging", over === p.uri && dragging !== p.uri && "drop-target")}
      draggable={favourite && draggable}
      onDragStart={(e) => {
        if (!favourite || !draggable) return;
        e.dataTransfer.effectAllowed = "move";
        e.dataTransfer.setData("text/plain", p.uri);
        setDragging(p.uri);
      }}
      onDragOver={(e) => {
        if (!favourite || !dragging) return;
        e.preventDefault();
        setOver(p.uri);
      }}
      onDragLeave={() => setOver((o) => (o === p.uri ? null : o))}
      onDrop={(e) => {
        e.preventDefault();
        if (favourite && dragging) moveTo(dragging, p.uri);
        setDragging(null);
        setOver(null);
      }}
      onDragEnd={() => {
        setDragging(null);
        setOver(null);
      }}
    >
      {favourite && draggable && <GripVertical size={14} className="music-grip" aria-hidden />}
      <button
        type="button"
        className="music-row-play"
        title={favourite ? `Play ${p.name} (⌥↑/⌥↓ to reorder)` : `Play ${p.name}`}
        onClick={() => onPlay(p.uri)}
        onKeyDown={favourite ? (e) => onKey(e, p.uri) : undefined}
      >
        {p.imageUrl ? (
          <img className="music-cover" src={p.imageUrl} alt="" width={38} height={38} />
        ) : (
          <span className="music-cover music-art-empty" aria-hidden>
            <Music size={16} />
          </span>
        )}
        <span className="music-row-text">
          <span className="music-row-name ellipsis">{p.name}</span>
          <span className="music-row-meta ellipsis">
            {p.tracks} {p.tracks === 1 ? "song" : "songs"}
            {p.owner ? `, by ${p.owner}` : ""}
          </span>
        </span>
      </button>
      <button
        type="button"
        className={cls("music-star", favourite && "on")}
        aria-label={favourite ? `Remove ${p.name} from favourites` : `Add ${p.name} to favourites`}
        title={favourite ? `Remove ${p.name} from favourites` : `Add ${p.name} to favourites`}
        onClick={() => onPinned(togglePin(pinned, p.uri))}
      >
        <Star size={15} fill={favourite ? "currentColor" : "none"} />
      </button>
    </li>
  );

  return (
    <div className="music-mine">
      {playlists.length > SEARCH_FROM && (
        <Input aria-label="Search your playlists" placeholder="Search your playlists" value={search} onChange={(e) => setSearch(e.target.value)} />
      )}
      <div className="music-list">
        {favourites.length > 0 && (
          <>
            <div className="music-list-head">
              <span>Favourites</span>
              {draggable && <span className="music-list-hint">Drag to reorder</span>}
            </div>
            <ul>{favourites.map((p) => row(p, true))}</ul>
          </>
        )}
        {favourites.length > 0 && rest.length > 0 && <div className="music-list-head">All playlists</div>}
        {rest.length > 0 && <ul>{rest.map((p) => row(p, false))}</ul>}
        {favourites.length === 0 && rest.length === 0 && term !== "" && <p className="music-note">No playlists match “{search.trim()}”.</p>}
      </div>
      {pinnedShown.length === 0 && term === "" && <p className="music-tip">Tip: tap the ☆ on a playlist to pin it to the top.</p>}
    </div>
  );
}
