// The floating pill that keeps a started session in reach while another page is open.
import { Pause, Play } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useNavigation } from "../../context";
import { timerText } from "../../engines/focus";
import { BoneIcon } from "./BoneIcon";
import { useFocus } from "./FocusProvider";
import "./focusPill.css";

export function FocusPill() {
  const { route, navigate } = useNavigation();
  const { focus, breakRemainingMs, blockMs, blockLengthMs, focusedMs, liveBones, pause, start } = useFocus();
  const shown = focus !== null && focus.status !== "setup" && route.name !== "focus";
  const onBreak = focus?.status === "break";
  const running = focus?.status === "running";
  const time = onBreak ? breakRemainingMs : blockLengthMs !== null ? blockLengthMs - blockMs : focusedMs;
  return (
    <AnimatePresence>
      {shown && (
        <motion.div
          key="focus-pill"
          className="focus-pill"
          initial={{ opacity: 0, y: 24 }}
          animate={{ opacity: 1, y: 0 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.22 }}
        >
          <button type="button" className="focus-pill-open" aria-label="Open focus mode" onClick={() => navigate({ name: "focus" })}>
            <span className="focus-pill-state">{onBreak ? "Break" : running ? "Focusing" : "Paused"}</span>
            <span className="focus-pill-time">{timerText(time)}</span>
            <span className="bone-chip">
              <BoneIcon size={12} />
              {liveBones}
            </span>
          </button>
          {!onBreak && (
            <button
              type="button"
              className="icon-btn sm focus-pill-toggle"
              aria-label={running ? "Pause" : "Resume"}
              title={running ? "Pause" : "Resume"}
              onClick={() => void (running ? pause() : start())}
            >
              {running ? <Pause size={14} /> : <Play size={14} />}
            </button>
          )}
        </motion.div>
      )}
    </AnimatePresence>
  );
}
