// The running session: its ring, its time and the buttons that move it on.
import { Pause, Play, SkipForward, Square, Trash2 } from "lucide-react";
import { useCourses, useMotionReduced, useSettings } from "../../context";
import { courseLabel } from "../../data/activity";
import { modeOf, timerText } from "../../engines/focus";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { SceneFrame, sceneSize } from "../../shared/companion/SceneFrame";
import { BoneIcon, useFocus } from "../../shared/focus";
import { Button, IconButton, useConfirm } from "../../ui";

const RING = 270;
const RADIUS = 123;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;
const HOUR_MS = 3_600_000;

/** How full the ring is, 0..1. */
export function ringFraction(state: { onBreak: boolean; breakRemainingMs: number; breakLengthMs: number; blockMs: number; blockLengthMs: number | null; focusedMs: number }): number {
  if (state.onBreak) return state.breakLengthMs > 0 ? 1 - state.breakRemainingMs / state.breakLengthMs : 1;
  if (state.blockLengthMs !== null) return Math.min(1, state.blockMs / state.blockLengthMs);
  return (state.focusedMs % HOUR_MS) / HOUR_MS;
}

export function TimerPanel() {
  const { focus, focusedMs, blockMs, blockLengthMs, breakRemainingMs, liveBones, start, pause, finish, discard } = useFocus();
  const { courseById } = useCourses();
  const { companion } = useSettings().settings;
  const confirm = useConfirm();
  const reduce = useMotionReduced();
  if (!focus) return null;
  const mode = modeOf(focus.mode);
  const onBreak = focus.status === "break";
  const running = focus.status === "running";
  const breakOver = onBreak && breakRemainingMs === 0;
  const course = focus.courseId !== null ? courseById.get(focus.courseId) : undefined;
  const blocks = focus.blocksDone;
  const rest = mode.label + (blocks > 0 ? `, ${blocks} ${blocks === 1 ? "block" : "blocks"} done` : "");
  const fraction = ringFraction({ onBreak, breakRemainingMs, breakLengthMs: mode.breakMinutes * 60_000, blockMs, blockLengthMs, focusedMs });
  const big = onBreak ? breakRemainingMs : blockLengthMs !== null ? blockLengthMs - blockMs : focusedMs;
  const label = breakOver ? "Break’s over" : onBreak ? "Break" : focus.status === "paused" ? "Paused" : "Focus";
  const mood = onBreak ? "happy" : focus.status === "paused" ? "idle" : "study";

  const askDiscard = async () => {
    const ok = await confirm({
      title: "Discard this session?",
      message: "The time won’t be logged and no bones are earned. Your to-dos for it are removed.",
      confirmLabel: "Discard",
      destructive: true,
    });
    if (ok) await discard();
  };

  return (
    <section className="focus-panel focus-timer" data-status={focus.status}>
      <div className="focus-timer-head">
        <div className="grow">
          <h2 className="ellipsis">{focus.title || "Study session"}</h2>
          <div className="focus-sub">
            {course && (
              <>
                <bdi>{courseLabel(course)}</bdi>,{" "}
              </>
            )}
            {rest}
          </div>
        </div>
        <span className="bone-chip" title="Bones earned so far this session">
          <BoneIcon size={12} /> +{liveBones}
        </span>
      </div>
      <div className="focus-timer-body">
        <div className="focus-ring">
          <svg width={RING} height={RING} viewBox={`0 0 ${RING} ${RING}`} style={{ transform: "rotate(-90deg)" }} aria-hidden>
            <circle cx={RING / 2} cy={RING / 2} r={RADIUS} fill="none" stroke="var(--tint-strong)" strokeWidth="10" />
            <circle
              className="focus-ring-progress"
              cx={RING / 2}
              cy={RING / 2}
              r={RADIUS}
              fill="none"
              stroke={onBreak ? "var(--green)" : "var(--accent)"}
              strokeWidth="10"
              strokeLinecap="round"
              strokeDasharray={CIRCUMFERENCE}
              strokeDashoffset={CIRCUMFERENCE * (1 - fraction)}
              style={reduce ? undefined : { transition: "stroke-dashoffset 1s linear, stroke 300ms" }}
            />
          </svg>
          <div className="focus-ring-centre">
            <div className={onBreak ? "focus-state on-break" : "focus-state"}>{label}</div>
            <div className="focus-time" role="timer" aria-live="off">
              {timerText(big)}
            </div>
            <div className="focus-total">{timerText(focusedMs)} focused in total</div>
          </div>
        </div>
        <SceneFrame scene={companion.scene} width={170} height={150}>
          <CompanionFigure mood={mood} coat={companion.coat} size={sceneSize(companion.scene, 124, 130)} wear={companion} />
        </SceneFrame>
      </div>
      <div className="focus-buttons">
        {running && (
          <Button size="lg" icon={<Pause size={16} />} onClick={() => void pause()}>
            Pause
          </Button>
        )}
        {focus.status === "paused" && (
          <Button variant="primary" size="lg" icon={<Play size={16} />} onClick={() => void start()}>
            Resume
          </Button>
        )}
        {onBreak &&
          (breakOver ? (
            <Button variant="primary" size="lg" icon={<Play size={16} />} onClick={() => void start()}>
              Start next block
            </Button>
          ) : (
            <Button variant="secondary" size="lg" icon={<SkipForward size={16} />} onClick={() => void start()}>
              Skip break
            </Button>
          ))}
        <Button variant={running ? "secondary" : "ghost"} size="lg" icon={<Square size={14} />} onClick={() => void finish()}>
          Finish session
        </Button>
        <IconButton label="Discard session without logging" onClick={() => void askDiscard()}>
          <Trash2 size={16} />
        </IconButton>
      </div>
    </section>
  );
}
