// What a finished session earned, with a burst of bones and sparkles.
import { Bone, Sparkles } from "lucide-react";
import { motion } from "motion/react";
import { useMotionReduced, useSettings } from "../../context";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { SceneFrame, sceneSize } from "../../shared/companion/SceneFrame";
import { useFocus } from "../../shared/focus";
import { Button, Modal } from "../../ui";

const PARTICLES = 14;

function Burst() {
  return (
    <div className="celebration-burst" aria-hidden>
      {Array.from({ length: PARTICLES }, (_, i) => {
        const angle = (i / PARTICLES) * 2 * Math.PI;
        const distance = 90 + (i % 3) * 30;
        const Icon = i % 3 === 0 ? Bone : Sparkles;
        return (
          <motion.span
            key={i}
            className="celebration-particle"
            style={{ color: i % 2 === 0 ? "var(--caramel)" : "var(--accent)" }}
            initial={{ x: 0, y: 0, scale: 0.6, opacity: 1 }}
            animate={{ x: Math.cos(angle) * distance, y: Math.sin(angle) * distance * 0.7, scale: 1, opacity: 0 }}
            transition={{ duration: 1.1, delay: 0.1, ease: "easeOut" }}
          >
            <Icon size={14} />
          </motion.span>
        );
      })}
    </div>
  );
}

export function CelebrationDialog() {
  const { celebration, clearCelebration } = useFocus();
  const { companion } = useSettings().settings;
  const reduce = useMotionReduced();
  const c = celebration;
  return (
    <Modal
      open={c !== null}
      onClose={clearCelebration}
      size="narrow"
      title={c && c.minutes >= 1 ? "Session complete" : "Session ended"}
      footer={
        <Button variant="primary" onClick={clearCelebration}>
          Nice
        </Button>
      }
    >
      {c && (
        <div className="celebration">
          <div className="celebration-stage">
            <SceneFrame scene={companion.scene} width={176} height={150}>
              <CompanionFigure mood="happy" coat={companion.coat} size={sceneSize(companion.scene, 126, 140)} wear={companion} />
            </SceneFrame>
            {c.total > 0 && !reduce && <Burst />}
          </div>
          {c.minutes >= 1 ? (
            <>
              <p className="celebration-minutes">{c.minutes === 1 ? "1 minute of focus" : `${c.minutes} minutes of focus`}</p>
              {c.total > 0 ? (
                <>
                  <div className="celebration-total caramel"> +{c.total}</div>
                  <ul className="celebration-lines">
                    {c.lines.map((l) => (
                      <li key={l.reason}>
                        <span>{l.reason}</span>
                        <span>+{l.amount}</span>
                      </li>
                    ))}
                  </ul>
                </>
              ) : (
                <p className="faint">Bones start at 10 focused minutes. The time is still logged.</p>
              )}
              {c.badges.map((b) => (
                <div key={b.name} className="celebration-badge">
                  <strong>New badge: {b.name}</strong>
                  <span>{b.description}</span>
                </div>
              ))}
              {c.levelAfter > c.levelBefore && (
                <div className="info-banner">
                  {companion.name} reached level {c.levelAfter}: {c.levelTitle}!
                </div>
              )}
            </>
          ) : (
            <p className="faint">Under a minute, so nothing was logged.</p>
          )}
        </div>
      )}
    </Modal>
  );
}
