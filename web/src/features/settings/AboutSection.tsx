// About: the version, the keyboard shortcuts and where the files are.
import { Fragment } from "react";
import { useAppInfo, useEdition, useSettings } from "../../context";
import { currentKeyContext, keyReachesPage } from "../../platform";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { Group, Row } from "./parts";

/** The shortcuts, key caps per combination ("Ctrl" for the Command key of other systems). */
export const SHORTCUTS: readonly { keys: string[][]; label: string }[] = [
  { keys: [["Ctrl", "N"]], label: "Quick add an assignment" },
  { keys: [["Ctrl", "1"], ["Ctrl", "9"]], label: "Jump to a section" },
  { keys: [["Ctrl", "0"]], label: "Focus mode" },
  { keys: [["Ctrl", ","]], label: "Settings" },
  { keys: [["Ctrl", "["]], label: "Back" },
  { keys: [["Ctrl", "←"], ["Ctrl", "→"]], label: "Previous / next in Calendar" },
];

function Keys({ keys, joiner }: { keys: string[][]; joiner: string }) {
  return (
    <span className="shortcut-keys">
      {keys.map((combo, i) => (
        <Fragment key={i}>
          {i > 0 && <span className="faint">{joiner}</span>}
          {combo.map((k) => (
            <span key={k} className="kbd">
              {k}
            </span>
          ))}
        </Fragment>
      ))}
    </span>
  );
}

export function AboutSection() {
  const { settings } = useSettings();
  const info = useAppInfo();
  const keys = currentKeyContext(useEdition().isDesktop);
  // a browser that keeps a key for itself never hands it to the page
  const shortcuts = SHORTCUTS.filter((s) => s.keys.every((combo) => keyReachesPage(combo.join("+"), keys)));
  const files = [
    { label: "Database", path: info?.dbPath ?? "" },
    { label: "Backups", path: info?.backupsDir ?? "" },
    { label: "Materials", path: info?.materialsDir ?? "" },
  ].filter((f) => f.path !== "");
  return (
    <>
      <div className="panel panel-pad settings-about">
        <CompanionFigure mood="study" coat={settings.companion.coat} wear={settings.companion} size={84} />
        <div className="stack gap-4">
          <div className="display settings-about-name">Quillbee</div>
          {info && <div className="muted">{`Version ${info.version} (data format ${info.schemaVersion})`}</div>}
          <div className="faint">Made for one student’s degree. Your data stays private to you.</div>
        </div>
      </div>
      <Group title="Keyboard shortcuts">
        {shortcuts.map((s) => (
          <Row key={s.label} label={s.label}>
            <Keys keys={s.keys} joiner={s.label.startsWith("Jump") ? "–" : "/"} />
          </Row>
        ))}
      </Group>
      {files.length > 0 && (
        <Group title="Files">
          {files.map((f) => (
            <Row key={f.label} label={f.label} hint={<span className="selectable settings-path">{f.path}</span>} />
          ))}
        </Group>
      )}
    </>
  );
}
