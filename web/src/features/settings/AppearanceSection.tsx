// Appearance: theme, accent colour, text size and motion. The app applies each change at once.
import type { MotionSetting, TextSize, Theme } from "../../settings/defaults";
import { Segmented } from "../../ui";
import { Group, Row, SwatchGroup, useSettingsSection } from "./parts";

export const ACCENTS: readonly { name: string; colour: string }[] = [
  { name: "Salish", colour: "#1F7A89" },
  { name: "Harbour", colour: "#2F68B5" },
  { name: "Cedar", colour: "#3E7C4F" },
  { name: "Twilight", colour: "#5856C9" },
  { name: "Plum", colour: "#8E4F86" },
  { name: "Graphite", colour: "#4E5A61" },
];

export function AppearanceSection() {
  const [appearance, update] = useSettingsSection("appearance");
  return (
    <Group title="Appearance">
      <Row label="Theme">
        <Segmented<Theme>
          label="Theme"
          value={appearance.theme}
          onChange={(theme) => void update({ theme })}
          options={[
            { value: "system", label: "Automatic" },
            { value: "light", label: "Light" },
            { value: "dark", label: "Dark" },
          ]}
        />
      </Row>
      <Row label="Accent colour">
        <SwatchGroup
          label="Accent colour"
          className="accents"
          value={appearance.accent}
          onChange={(accent) => void update({ accent })}
          swatches={ACCENTS.map((a) => ({ value: a.colour, label: a.name, background: a.colour }))}
        />
      </Row>
      <Row label="Text size">
        <Segmented<TextSize>
          label="Text size"
          value={appearance.textSize}
          onChange={(textSize) => void update({ textSize })}
          options={[
            { value: "default", label: "Default" },
            { value: "large", label: "Larger" },
          ]}
        />
      </Row>
      <Row label="Motion" hint="“Automatic” follows the reduced-motion setting of your desktop.">
        <Segmented<MotionSetting>
          label="Motion"
          value={appearance.motion}
          onChange={(motion) => void update({ motion })}
          options={[
            { value: "system", label: "Automatic" },
            { value: "reduce", label: "Reduced" },
            { value: "full", label: "Full" },
          ]}
        />
      </Row>
    </Group>
  );
}
