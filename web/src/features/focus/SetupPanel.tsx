// The form that names and starts a focus session.
import { Play } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { useCourses, useSettings } from "../../context";
import { courseLabel } from "../../data/activity";
import { errorMessage } from "../../data/errors";
import { updateFocusSetup } from "../../data/entities";
import { focusModes } from "../../engines/focus";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { SceneFrame, sceneSize } from "../../shared/companion/SceneFrame";
import { useFocus } from "../../shared/focus";
import { Button, Field, Input, Segmented, Select, useToast } from "../../ui";
import { useSetupDraft } from "./setupDraft";

export function SetupPanel() {
  const { settings, updateSettings } = useSettings();
  const { courses } = useCourses();
  const { setup, start } = useFocus();
  const toast = useToast();
  const titleId = useId();
  const courseId = useId();
  const titleRef = useRef<HTMLInputElement>(null);
  const { values, change } = useSetupDraft();
  const { title, courseId: course, mode } = values;
  const [busy, setBusy] = useState(false);

  useEffect(() => titleRef.current?.focus(), []);

  const live = courses.filter((c) => !c.archived && !c.deletedAt);
  const companion = settings.companion;

  const begin = async () => {
    setBusy(true);
    try {
      const chosen = { title: title.trim() || "Study session", courseId: course, mode };
      const id = await setup(chosen);
      await updateFocusSetup(id, chosen);
      if (mode !== settings.focus.mode) await updateSettings("focus", { ...settings.focus, mode });
      await start();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="focus-panel focus-setup">
      <div className="focus-setup-form">
        <h2>Ready to focus?</h2>
        <p className="focus-lead">Set what you’re working on, add a few to-dos, put some music on, and start.</p>
        <Field label="What are you studying?" htmlFor={titleId}>
          <Input
            id={titleId}
            ref={titleRef}
            value={title}
            placeholder="What are you studying? e.g. Stoichiometry problems"
            onChange={(e) => change({ title: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                void begin();
              }
            }}
          />
        </Field>
        <Field label="Course" htmlFor={courseId}>
          <Select id={courseId} value={course ?? ""} onChange={(e) => change({ courseId: e.target.value === "" ? null : Number(e.target.value) })}>
            <option value="">No course</option>
            {live.map((c) => (
              <option key={c.id} value={c.id}>
                {courseLabel(c)}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Mode" hint={mode === "open" ? "Counts up until you finish." : "Breaks start automatically, with a soft chime."}>
          <Segmented label="Mode" value={mode} onChange={(m) => change({ mode: m })} options={focusModes.map((m) => ({ value: m.key, label: m.label }))} />
        </Field>
        <Button variant="primary" size="lg" icon={<Play size={16} />} busy={busy} onClick={() => void begin()}>
          Start focusing
        </Button>
      </div>
      <SceneFrame scene={companion.scene} width={190} height={165}>
        <CompanionFigure mood="study" coat={companion.coat} size={sceneSize(companion.scene, 140, 150)} wear={companion} />
      </SceneFrame>
    </section>
  );
}
