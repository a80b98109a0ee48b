// A review session: the queue loads once on entry; each card flips from question to answer and is
// rated with the buttons or the keys 1–4 (Space or Enter rate Good); cards due again today come
// back later in the same session.
import { Shuffle } from "lucide-react";
import { motion } from "motion/react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useSettings } from "../../context";
import { errorMessage } from "../../data";
import { cardsByIds, reviewCard, reviewQueueIds, type Flashcard } from "../../data/entities";
import type { StreakResult } from "../../engines/streak";
import { intervalLabel, previewRatings, RATING_NAMES, RATINGS, type CardSchedule, type Rating } from "../../engines/fsrs";
import { StreakCardView, StreakChipView } from "../../shared/streak/StreakCard";
import { useStreak } from "../../shared/streak/useStreak";
import { Button, EmptyState, ErrorBanner, PageHeader, Skeleton, Textarea, cls, useToast } from "../../ui";
import { currentCard, doneCount, idsToLoad, LOAD_BATCH, rateCurrent, startSession, withCards, type ReviewSession } from "./reviewSession";
import { cardKindText, sessionCompleteText } from "./texts";

/** How long after a card shows the answer field takes the focus (after the flip back has begun). */
export const ANSWER_FOCUS_DELAY_MS = 50;

const RATING_TONES: Record<Rating, string> = { 1: "again", 2: "hard", 3: "good", 4: "easy" };

interface ReviewProps {
  deckId: number | null;
  title: string | null;
  onExit: () => void;
}

export function ReviewView({ deckId, title, onExit }: ReviewProps) {
  const { settings } = useSettings();
  const streak = useStreak();
  const [session, setSession] = useState<ReviewSession | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);

  // The queue is read once per entry (not on every change), so ratings do not reshuffle it.
  const newPerDay = useRef(settings.flashcards.newPerDay).current;
  useEffect(() => {
    let current = true;
    (async () => {
      const ids = await reviewQueueIds({ deckId, newPerDay });
      const first = ids.slice(0, LOAD_BATCH);
      return startSession(ids, await cardsByIds(first), first);
    })().then(
      (started) => current && setSession(started),
      (e: unknown) => current && setLoadError(errorMessage(e)),
    );
    return () => {
      current = false;
    };
  }, [deckId, newPerDay, attempt]);

  // The next cards load while the student works through the ones already here.
  const wanted = session ? idsToLoad(session) : [];
  const wantedKey = wanted.join(",");
  useEffect(() => {
    if (wantedKey === "") return;
    const ids = wantedKey.split(",").map(Number);
    let current = true;
    cardsByIds(ids).then(
      (cards) => current && setSession((s) => (s ? withCards(s, ids, cards) : s)),
      (e: unknown) => current && setLoadError(errorMessage(e)),
    );
    return () => {
      current = false;
    };
  }, [wantedKey]);

  const header = (
    <PageHeader
      title={
        <span className="flashcards-title">
          {title ?? (
            <>
              <Shuffle size={20} aria-hidden /> All decks
            </>
          )}
          {streak && <StreakChipView streak={streak} />}
        </span>
      }
      back={{ label: "Flashcards", onClick: onExit }}
    />
  );

  const card = session ? currentCard(session) : undefined;
  let body;
  if (loadError && !card) {
    body = <ErrorBanner error={loadError} onRetry={() => (setLoadError(null), setSession(null), setAttempt((n) => n + 1))} />;
  } else if (!session || (session.queue.length > 0 && !card)) {
    body = <Skeleton height={300} count={1} />;
  } else if (!card) {
    body = <SessionEnd session={session} streak={streak} onDone={onExit} />;
  } else {
    body = (
      <CurrentCard
        key={`${card.id}:${doneCount(session)}`}
        card={card}
        session={session}
        onRated={(rating, schedule) => setSession((s) => (s ? rateCurrent(s, rating, schedule) : s))}
      />
    );
  }
  return (
    <>
      {header}
      <div className="page-body review-body">{body}</div>
    </>
  );
}

function SessionEnd({ session, streak, onDone }: { session: ReviewSession; streak: StreakResult | undefined; onDone: () => void }) {
  const done = (
    <Button variant="primary" onClick={onDone}>
      Done
    </Button>
  );
  return (
    <div className="stack gap-16 review-end">
      <div className="panel">
        {session.reviewed.size > 0 ? (
          <EmptyState title="Session complete" mood="happy" actions={done}>
            {sessionCompleteText(session.reviewed.size, session.firstTries, session.firstRemembered)}
          </EmptyState>
        ) : (
          <EmptyState title="Nothing to review right now" mood="rest" actions={done}>
            Cards come back here when they’re due. New cards appear up to your daily limit.
          </EmptyState>
        )}
      </div>
      {streak && <StreakCardView streak={streak} />}
    </div>
  );
}

function isTextField(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));
}

function isControl(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && ["BUTTON", "A", "SUMMARY"].includes(target.tagName);
}

interface CurrentCardProps {
  card: Flashcard;
  session: ReviewSession;
  onRated: (rating: Rating, schedule: CardSchedule) => void;
}

function CurrentCard({ card, session, onRated }: CurrentCardProps) {
  const { settings } = useSettings();
  const { retention, typeAnswer } = settings.flashcards;
  const toast = useToast();
  const [flipped, setFlipped] = useState(false);
  const [typed, setTyped] = useState("");
  const [saving, setSaving] = useState(false);
  // The ref answers at once, before the state re-renders: a second key press must not rate twice.
  const savingRef = useRef(false);
  const shownAt = useRef(Date.now());
  const answerRef = useRef<HTMLTextAreaElement>(null);
  const [preview] = useState(() => previewRatings(card, new Date(), retention));

  useEffect(() => {
    if (!typeAnswer) return;
    const timer = setTimeout(() => answerRef.current?.focus(), ANSWER_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typeAnswer]);

  const rate = useCallback(
    async (rating: Rating) => {
      if (savingRef.current) return;
      savingRef.current = true;
      setSaving(true);
      try {
        const schedule = await reviewCard(card, rating, { retention, durationMs: Date.now() - shownAt.current });
        onRated(rating, schedule);
      } catch (e) {
        toast.show(errorMessage(e), { tone: "error" });
        savingRef.current = false;
        setSaving(false);
      }
    },
    [card, retention, onRated, toast],
  );

  // Attached while the card is committed, not after the paint: a key pressed as soon as the next
  // card shows must reach it.
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.repeat || e.ctrlKey || e.metaKey || e.altKey) return;
      const isSpace = e.key === " ";
      const isEnter = e.key === "Enter";
      if (!flipped) {
        if ((isSpace && !isTextField(e.target) && !isControl(e.target)) || (isEnter && !e.shiftKey && !isControl(e.target))) {
          e.preventDefault();
          setFlipped(true);
        }
        return;
      }
      if (isTextField(e.target)) return;
      const digit = ["1", "2", "3", "4"].indexOf(e.key);
      if (digit >= 0) {
        e.preventDefault();
        void rate((digit + 1) as Rating);
      } else if ((isSpace || isEnter) && !isControl(e.target)) {
        e.preventDefault();
        void rate(3);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [flipped, rate]);

  const done = doneCount(session);
  const remaining = session.queue.length;
  return (
    <div className="review stack gap-16">
      <div className="review-progress">
        <div className="review-bar" role="progressbar" aria-label={`${done} of ${session.total}`} aria-valuemin={0} aria-valuemax={session.total} aria-valuenow={done}>
          <div className="review-bar-fill" style={{ width: `${session.total ? (done / session.total) * 100 : 0}%` }} />
        </div>
        <div className="review-meta faint">{`${remaining} left · ${cardKindText(card, new Date())}`}</div>
      </div>

      <div
        className={cls("flip-card", !typeAnswer && !flipped && "clickable")}
        role="region"
        aria-live="polite"
        aria-label={flipped ? "Answer" : "Question"}
        onClick={() => {
          if (!typeAnswer) setFlipped((f) => !f);
        }}
      >
        <motion.div
          className="flip-inner"
          initial={false}
          animate={{ rotateY: flipped ? 180 : 0 }}
          transition={{ type: "spring", stiffness: 260, damping: 28 }}
        >
          <div className="flip-face flip-front" aria-hidden={flipped}>
            <div className="face-label faint">Question</div>
            <div className="face-text front-text selectable">{card.front}</div>
          </div>
          <div className="flip-face flip-back" aria-hidden={!flipped}>
            <div className="face-label faint">Answer</div>
            <div className="face-text back-text selectable">{card.back}</div>
            {typed.trim() !== "" && <div className="you-wrote muted">{`You wrote: ${typed}`}</div>}
          </div>
        </motion.div>
      </div>

      {!flipped ? (
        <div className="review-before stack gap-12">
          {typeAnswer ? (
            <Textarea
              ref={answerRef}
              aria-label="Your answer"
              rows={2}
              placeholder="Type your answer from memory, then press Enter"
              value={typed}
              onChange={(e) => setTyped(e.target.value)}
            />
          ) : (
            <p className="faint review-hint">Answer it in your head first — even a guess helps you remember.</p>
          )}
          <div>
            <Button variant="primary" size="lg" onClick={() => setFlipped(true)}>
              Show answer <span className="kbd">{typeAnswer ? "enter" : "space"}</span>
            </Button>
          </div>
        </div>
      ) : (
        <div className="review-after stack gap-8">
          <div className="rating-buttons" role="group" aria-label="How well did you remember?">
            {RATINGS.map((r) => (
              <button key={r} type="button" className={cls("rating-btn", RATING_TONES[r])} title={`Press ${r}`} disabled={saving} onClick={() => void rate(r)}>
                <span className="rating-name">{RATING_NAMES[r]}</span>
                <span className="rating-interval">{intervalLabel(preview[r].intervalDays)}</span>
              </button>
            ))}
          </div>
          <p className="faint review-keys">Keys 1–4 · Again missed it · Hard struggled · Good got it · Easy instant</p>
        </div>
      )}
    </div>
  );
}
