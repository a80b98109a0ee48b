// General: the student's profile, the weekly goal, the grading scale and the companion.
import { useState } from "react";
import { useSettings } from "../../context";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { coatPalettes, type CoatKey } from "../../shared/companion/coats";
import { useAutosave } from "../../data/autosave";
import { errorMessage } from "../../data/errors";
import { Field, Input, Select, Switch, useToast } from "../../ui";
import type { AppSettings } from "../../settings/defaults";
import { Group, Row, SwatchGroup, useSettingsSection } from "./parts";
import { ScaleGroup } from "./ScaleEditor";

export const WEEKLY_GOAL_OPTIONS: readonly { minutes: number; label: string }[] = [
  { minutes: 0, label: "No goal" },
  ...[5, 7, 10, 15, 20, 25, 30].map((hours) => ({ minutes: hours * 60, label: `${hours} hours` })),
];

export const COMPANION_NAME_MAX = 24;

function ProfileGroup() {
  const { settings, updateSettings } = useSettings();
  const toast = useToast();
  const [profile, setProfile] = useState<AppSettings["profile"]>(settings.profile);
  const autosave = useAutosave(
    profile,
    async (value: AppSettings["profile"]) => {
      try {
        await updateSettings("profile", { ...settings.profile, ...value });
      } catch (e) {
        toast.show(errorMessage(e), { tone: "error" });
        throw e;
      }
    },
    { baselineKey: "profile" },
  );
  const field = (key: keyof AppSettings["profile"], label: string, placeholder?: string) => (
    <Field label={label} htmlFor={`profile-${key}`}>
      <Input
        id={`profile-${key}`}
        value={profile[key]}
        placeholder={placeholder}
        onChange={(e) => setProfile((p) => ({ ...p, [key]: e.target.value }))}
        onBlur={autosave.flush}
      />
    </Field>
  );
  return (
    <Group title="You">
      <div className="settings-fields three">
        {field("name", "Name", "Optional")}
        {field("program", "Program")}
        {field("school", "School")}
      </div>
    </Group>
  );
}

function GoalGroup() {
  const [study, update] = useSettingsSection("study");
  const known = WEEKLY_GOAL_OPTIONS.some((o) => o.minutes === study.weeklyGoalMinutes);
  return (
    <Group title="Study goal">
      <Row label="Weekly study goal" hint="Shown as a guide on the Home chart. There are no streak penalties.">
        <Select
          aria-label="Weekly study goal"
          style={{ width: 150 }}
          value={String(study.weeklyGoalMinutes)}
          onChange={(e) => void update({ weeklyGoalMinutes: Number(e.target.value) })}
        >
          {WEEKLY_GOAL_OPTIONS.map((o) => (
            <option key={o.minutes} value={o.minutes}>
              {o.label}
            </option>
          ))}
          {!known && <option value={study.weeklyGoalMinutes}>{`${Math.round(study.weeklyGoalMinutes / 6) / 10} hours`}</option>}
        </Select>
      </Row>
    </Group>
  );
}

function CompanionGroup() {
  const [companion, update] = useSettingsSection("companion");
  const [name, setName] = useState(companion.name);
  return (
    <Group title="Companion">
      <div className="settings-companion">
        <CompanionFigure mood="happy" coat={companion.coat} wear={companion} size={84} title={companion.name} />
        <div className="stack gap-12 grow">
          <Field label="Name" htmlFor="companion-name">
            <Input
              id="companion-name"
              maxLength={COMPANION_NAME_MAX}
              value={name}
              onChange={(e) => {
                const next = e.target.value.slice(0, COMPANION_NAME_MAX);
                setName(next);
                void update({ name: next });
              }}
            />
          </Field>
          <div className="stack gap-6">
            <span className="settings-label">Coat</span>
            <SwatchGroup
              label="Coat"
              className="coats"
              value={companion.coat}
              onChange={(coat) => void update({ coat })}
              swatches={(Object.keys(coatPalettes) as CoatKey[]).map((key) => ({
                value: key,
                label: coatPalettes[key].label,
                background: `linear-gradient(135deg, ${coatPalettes[key].fur} 50%, ${coatPalettes[key].ear} 50%)`,
              }))}
            />
          </div>
        </div>
      </div>
      <Row label="Show the companion on Home and in empty screens">
        <Switch label="Show companion" checked={companion.show} onChange={(show) => void update({ show })} />
      </Row>
    </Group>
  );
}

export function GeneralSection() {
  return (
    <>
      <ProfileGroup />
      <GoalGroup />
      <ScaleGroup />
      <CompanionGroup />
    </>
  );
}
