// Music: the Spotify connection (for the student's own playlists), the links pasted in Focus, and
// the break chime.
import { invalidate } from "../../data";
import { PLAYLISTS_KEY } from "../../cloud";
import { useEdition } from "../../context";
import { savedLinks } from "../../engines/music";
import { Button, Switch } from "../../ui";
import { ConnectionRow } from "./ConnectionRow";
import { Group, Row, useSettingsSection } from "./parts";

export const MUSIC_SECTION_TEXTS = {
  desktop: "Focus controls the Spotify app on this computer (play, pause, skip) with no sign-in. Connect your account to also see your own playlists.",
  web: "Focus plays music in Spotify’s own player. Connect your account to also see your own playlists.",
} as const;

export function MusicSection() {
  const { isDesktop } = useEdition();
  const [music, updateMusic] = useSettingsSection("music");
  const [focus, updateFocus] = useSettingsSection("focus");
  const links = savedLinks(music.playlists);
  return (
    <>
      <Group title="Spotify" description={isDesktop ? MUSIC_SECTION_TEXTS.desktop : MUSIC_SECTION_TEXTS.web}>
        <ConnectionRow provider="spotify" onConnected={() => invalidate(PLAYLISTS_KEY)} />
      </Group>
      {links.length > 0 && (
        <Group title="Saved links" description="Playlists and albums you pasted in Focus.">
          {links.map((link) => (
            <Row key={link.uri} label={link.name} hint={<span className="selectable">{link.uri}</span>}>
              <Button variant="quiet-danger" onClick={() => void updateMusic({ playlists: links.filter((l) => l.uri !== link.uri) })}>
                Remove
              </Button>
            </Row>
          ))}
        </Group>
      )}
      <Group title="Focus sounds">
        <Row label="Chime at the start and end of breaks">
          <Switch label="Break chime" checked={focus.chime} onChange={(on) => void updateFocus({ chime: on })} />
        </Row>
      </Group>
    </>
  );
}
