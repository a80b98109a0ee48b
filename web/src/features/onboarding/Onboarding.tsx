// The first start: four steps that collect the name, explain where the data lives, let the student
// dress the companion and the app, and end in the empty app or the course editor. Each step's choices
// are written as the student moves on, so closing the window mid-way loses only the current step.
import { motion } from "motion/react";
import { Archive, FolderOpen, HardDrive, RotateCcw, ShieldCheck } from "lucide-react";
import { Fragment, useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useAppInfo, useEdition, useMotionReduced, useNavigation, useSettings, useShortcut } from "../../context";
import { errorMessage } from "../../data/errors";
import { dragRegion } from "../../platform";
import type { AppSettings } from "../../settings";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { coatOf, coatPalettes } from "../../shared/companion/coats";
import { CourseEditor } from "../../shared/editors/CourseEditor";
import { Button, Field, Input, Segmented, SwatchGroup, cls, focusHeadingIn, radioArrows, radioTabStop, useToast } from "../../ui";
import { ACCENTS, BACKUP_INTERVALS, DATA_TEXTS, readyHeading, STEP_COUNT, welcomeLine } from "./onboardingTexts";
import "./onboarding.css";

type Working = Pick<AppSettings, "profile" | "appearance" | "companion" | "backup">;
const WORKING_SECTIONS = ["profile", "appearance", "companion", "backup"] as const;
const DATA_ICONS = [HardDrive, ShieldCheck, RotateCcw, FolderOpen];
const WEB_ICONS = [ShieldCheck, Archive, FolderOpen];

function previewTheme(theme: AppSettings["appearance"]["theme"]) {
  if (theme === "system") document.documentElement.removeAttribute("data-theme");
  else document.documentElement.setAttribute("data-theme", theme);
}

function Fade({ delay, children }: { delay: number; children: ReactNode }) {
  const reduce = useMotionReduced();
  return (
    <motion.div initial={reduce ? false : { opacity: 0, y: 6 }} animate={{ opacity: 1, y: 0 }} transition={{ duration: 0.35, delay }}>
      {children}
    </motion.div>
  );
}

export function Onboarding() {
  const { settings, updateSettings } = useSettings();
  const { isDesktop } = useEdition();
  const quickAddKey = useShortcut("Ctrl+N");
  const info = useAppInfo();
  const { navigate } = useNavigation();
  const toast = useToast();
  const reduce = useMotionReduced();
  const id = useId();
  const [step, setStep] = useState(0);
  const [work, setWork] = useState<Working>(() => ({
    profile: settings.profile,
    appearance: settings.appearance,
    companion: settings.companion,
    backup: settings.backup,
  }));
  const [finishing, setFinishing] = useState<"empty" | "course" | null>(null);
  const [editorOpen, setEditorOpen] = useState(false);
  const created = useRef<number | null>(null);

  // The last step has no "Continue": the focus that was on it goes to the step's heading.
  useEffect(() => {
    if (step > 0) focusHeadingIn(".onboarding-content h1");
  }, [step]);

  const fail = (e: unknown) => toast.show(errorMessage(e), { tone: "error" });
  const edit = <S extends keyof Working>(section: S, patch: Partial<Working[S]>) => setWork((w) => ({ ...w, [section]: { ...w[section], ...patch } }));

  const moveTo = (next: number) => {
    setStep(next);
    void Promise.all(WORKING_SECTIONS.map((s) => updateSettings(s, work[s]))).catch(fail);
  };
  const saveInOrder = async () => {
    for (const s of WORKING_SECTIONS) await updateSettings(s, work[s]);
  };
  const complete = () => updateSettings("onboarding", { completedAt: new Date().toISOString().slice(0, 19) + "Z" });

  const startEmpty = async () => {
    setFinishing("empty");
    try {
      await saveInOrder();
      await complete();
    } catch (e) {
      fail(e);
      setFinishing(null);
    }
  };
  const startWithCourse = async () => {
    setFinishing("course");
    try {
      await saveInOrder();
      setEditorOpen(true);
    } catch (e) {
      fail(e);
      setFinishing(null);
    }
  };
  const editorClosed = async () => {
    setEditorOpen(false);
    try {
      // The course's page is the route before the shell first draws, so the shell opens on it and
      // its heading takes the focus, rather than Home's, which would go again at once.
      if (created.current !== null) navigate({ name: "course", id: created.current });
      await complete();
    } catch (e) {
      fail(e);
      setFinishing(null);
    }
  };

  const chooseAccent = (value: string) => {
    edit("appearance", { accent: value });
    document.documentElement.style.setProperty("--accent", value);
  };
  const chooseTheme = (theme: AppSettings["appearance"]["theme"]) => {
    edit("appearance", { theme });
    previewTheme(theme);
  };

  const accentTabStop = radioTabStop(ACCENTS.findIndex((a) => a.value.toLowerCase() === work.appearance.accent.toLowerCase()));
  const name = work.profile.name;
  const coat = work.companion.coat;
  const texts = isDesktop ? DATA_TEXTS.desktop : DATA_TEXTS.web;
  const icons = isDesktop ? DATA_ICONS : WEB_ICONS;

  return (
    <div className="onboarding-flow">
      <div className="onboarding-drag" {...dragRegion()} />
      <div className="onboarding-step">
        <motion.div
          key={step}
          className="onboarding-content"
          initial={reduce ? false : { opacity: 0.6, y: 5 }}
          animate={{ opacity: 1, y: 0 }}
          transition={{ duration: 0.2, ease: [0.22, 1, 0.36, 1] }}
        >
          {step === 0 && (
            <>
              <div className="welcome-art">
                <span className="welcome-glow" aria-hidden />
                <motion.div
                  initial={reduce ? false : { scale: 0.6, opacity: 0 }}
                  animate={{ scale: 1, opacity: 1 }}
                  transition={{ type: "spring", stiffness: 260, damping: 18, delay: 0.1 }}
                >
                  <CompanionFigure mood="happy" coat={coat} size={156} />
                </motion.div>
              </div>
              <Fade delay={0.35}>
                <h1 className="display onboarding-title">Welcome to Quillbee</h1>
              </Fade>
              <Fade delay={0.5}>
                <p className="muted onboarding-line">{welcomeLine(isDesktop)}</p>
              </Fade>
              <Fade delay={0.65}>
                <form className="onboarding-form" onSubmit={(e) => (e.preventDefault(), moveTo(1))}>
                  <Field label="What should we call you?" htmlFor={`${id}-name`}>
                    <Input id={`${id}-name`} placeholder="Your first name (optional)" value={name} onChange={(e) => edit("profile", { name: e.target.value })} autoFocus />
                  </Field>
                  <div className="onboarding-pair">
                    <Field label="Program" htmlFor={`${id}-program`}>
                      <Input id={`${id}-program`} placeholder="e.g. Biology & Psychology" value={work.profile.program} onChange={(e) => edit("profile", { program: e.target.value })} />
                    </Field>
                    <Field label="School" htmlFor={`${id}-school`}>
                      <Input id={`${id}-school`} placeholder="e.g. Your university" value={work.profile.school} onChange={(e) => edit("profile", { school: e.target.value })} />
                    </Field>
                  </div>
                </form>
              </Fade>
            </>
          )}

          {step === 1 && (
            <>
              <h1 className="display onboarding-heading">Your work is safe here</h1>
              <p className="muted onboarding-line">{texts.intro}</p>
              <ul className="data-rows">
                {texts.rows.map((row, i) => {
                  const Icon = icons[i]!;
                  return (
                    <li key={row.title}>
                      <Icon size={18} aria-hidden />
                      <div className="stack gap-4">
                        <strong>{row.title}</strong>
                        {row.text === null ? <code className="data-path">{info?.dataDir ?? ""}</code> : <span className="muted">{row.text}</span>}
                      </div>
                    </li>
                  );
                })}
              </ul>
              {isDesktop && (
                <div className="backup-choice">
                  <span>Back up automatically</span>
                  <Segmented<string>
                    label="Back up automatically"
                    value={String(work.backup.intervalHours)}
                    onChange={(v) => edit("backup", { intervalHours: Number(v) })}
                    options={BACKUP_INTERVALS.map((b) => ({ value: String(b.hours), label: b.label }))}
                  />
                  <span className="faint">keeping the newest {work.backup.keep}</span>
                </div>
              )}
            </>
          )}

          {step === 2 && (
            <>
              <h1 className="display onboarding-heading">Make it yours</h1>
              <div className="panel panel-pad style-panel">
                <CompanionFigure mood="idle" coat={coat} size={96} />
                <div className="stack gap-12 grow">
                  <Field label="Your companion’s name" htmlFor={`${id}-companion`}>
                    <Input id={`${id}-companion`} value={work.companion.name} onChange={(e) => edit("companion", { name: e.target.value })} />
                  </Field>
                  <div className="stack gap-6">
                    <span className="field-label">Coat</span>
                    <SwatchGroup
                      label="Coat"
                      itemClass="coat-swatch"
                      swatches={Object.entries(coatPalettes).map(([key, palette]) => ({
                        value: key,
                        label: palette.label,
                        background: `linear-gradient(135deg, ${palette.fur} 50%, ${coatOf(key).ear} 50%)`,
                      }))}
                      value={coat}
                      onChange={(key) => edit("companion", { coat: key })}
                    />
                  </div>
                </div>
              </div>
              <div className="stack gap-6">
                <span className="field-label">Accent colour</span>
                <div role="radiogroup" aria-label="Accent colour" className="accents">
                  {ACCENTS.map((a, i) => {
                    const chosen = a.value.toLowerCase() === work.appearance.accent.toLowerCase();
                    return (
                      <button
                        key={a.value}
                        type="button"
                        role="radio"
                        aria-checked={chosen}
                        tabIndex={accentTabStop(i)}
                        className={cls("accent-choice", chosen && "chosen")}
                        onClick={() => chooseAccent(a.value)}
                        onKeyDown={radioArrows(i, ACCENTS.length, (next) => chooseAccent(ACCENTS[next]!.value))}
                      >
                        <span className="accent-swatch" style={{ background: a.value, ["--ring" as string]: a.value }} />
                        <span>{a.name}</span>
                      </button>
                    );
                  })}
                </div>
              </div>
              <div className="stack gap-6">
                <span className="field-label">Appearance</span>
                <Segmented<AppSettings["appearance"]["theme"]>
                  label="Appearance"
                  value={work.appearance.theme}
                  onChange={chooseTheme}
                  options={[
                    { value: "system", label: "Automatic" },
                    { value: "light", label: "Light" },
                    { value: "dark", label: "Dark" },
                  ]}
                />
              </div>
            </>
          )}

          {step === 3 && (
            <>
              <CompanionFigure mood="study" coat={coat} size={140} />
              <h1 className="display onboarding-heading">{readyHeading(name)}</h1>
              <p className="muted onboarding-line">
                Start by adding a course from your timetable.
                {quickAddKey ? (
                  <>
                    {" Press "}
                    {quickAddKey.split("+").map((key, i) => (
                      <Fragment key={key}>
                        {i > 0 && " "}
                        <kbd className="kbd">{key}</kbd>
                      </Fragment>
                    ))}
                    {" anywhere to add an assignment in one line."}
                  </>
                ) : (
                  " Then use New on Home to add an assignment in one line."
                )}
              </p>
              <div className="finish-actions">
                <Button size="lg" busy={finishing === "empty"} disabled={finishing !== null} onClick={() => void startEmpty()}>
                  Start with an empty app
                </Button>
                <Button size="lg" variant="primary" busy={finishing === "course"} disabled={finishing !== null} onClick={() => void startWithCourse()}>
                  Add my first course
                </Button>
              </div>
            </>
          )}
        </motion.div>
      </div>
      <footer className="onboarding-foot">
        <div className="step-dots" role="group" aria-label={`Step ${step + 1} of ${STEP_COUNT}`}>
          {Array.from({ length: STEP_COUNT }, (_, i) => (
            <motion.span key={i} className={cls("step-dot", i === step && "current")} animate={{ width: i === step ? 22 : 7 }} transition={{ duration: reduce ? 0 : 0.25 }} />
          ))}
        </div>
        <span className="spacer" />
        {step > 0 && <Button onClick={() => moveTo(step - 1)}>Back</Button>}
        {step < STEP_COUNT - 1 && (
          <Button variant="primary" onClick={() => moveTo(step + 1)}>
            Continue
          </Button>
        )}
      </footer>
      <CourseEditor
        open={editorOpen}
        onClose={() => void editorClosed()}
        onCreated={(courseId) => {
          created.current = courseId;
        }}
      />
    </div>
  );
}
