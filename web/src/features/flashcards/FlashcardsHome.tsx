// The Flashcards home view: today's review with the streak, why the method works, the decks, the
// options, and the dialog that makes a deck.
import { Layers, Plus, Sparkles, Trash2 } from "lucide-react";
import { useState } from "react";
import { useCourses, useNavigation, useSettings } from "../../context";
import { errorMessage, useQuery, type QueryState } from "../../data";
import { createDeck, deleteDeck, restoreDeck, type DeckOverview, type DeckSummary } from "../../data/entities";
import { newAllowance } from "../../engines/fsrs";
import { CourseChip } from "../../shared/courses/CourseChip";
import { StreakCardView, StreakChipView } from "../../shared/streak/StreakCard";
import { useStreak } from "../../shared/streak/useStreak";
import { Button, EmptyState, ErrorBanner, Field, IconButton, Input, Modal, PageHeader, SectionHead, Select, Skeleton, Switch, cls, useConfirm, useToast } from "../../ui";
import { overview as overviewRead } from "./readAhead";
import { allowanceNote, cardsText, deckChips, deckStudyable, NEW_PER_DAY_OPTIONS, RETENTION_OPTIONS, todayFigure, todayLine } from "./texts";

/** The decks and today's review, read together (`deckOverview`): the panel and the list share the one read. */
type OverviewQuery = QueryState<DeckOverview>;

interface HomeProps {
  onOpenDeck: (deckId: number) => void;
  onStudy: (deckId: number | null, title: string | null) => void;
}

export function FlashcardsHome({ onOpenDeck, onStudy }: HomeProps) {
  const { navigate } = useNavigation();
  const streak = useStreak();
  const [creating, setCreating] = useState(false);
  const { settings } = useSettings();
  const { newPerDay } = settings.flashcards;
  // Reviews spend the day's new-card allowance, so the decks' Study buttons and the panel read again
  // after each (the keys hold the reviews).
  const overview = useQuery(overviewRead.keys, overviewRead.read(newPerDay), [newPerDay], overviewRead.useTaken(newPerDay));
  return (
    <>
      <PageHeader
        title={
          <span className="flashcards-title">
            Flashcards
            {streak && <StreakChipView streak={streak} />}
          </span>
        }
        subtitle="Active recall + spaced repetition: the most reliable way to remember what you study."
        actions={
          <>
            <Button icon={<Sparkles size={15} />} onClick={() => navigate({ name: "assistant" })}>
              Make from notes
            </Button>
            <Button variant="primary" icon={<Plus size={15} />} onClick={() => setCreating(true)}>
              New deck
            </Button>
          </>
        }
      />
      <div className="page-body stack gap-16">
        <div className="grid-2 flashcards-top">
          <TodayPanel overview={overview} onStudy={() => onStudy(null, null)} />
          {streak && <StreakCardView streak={streak} />}
        </div>
        <WhyItWorks />
        <DeckList overview={overview} onOpenDeck={onOpenDeck} onStudy={onStudy} onCreate={() => setCreating(true)} />
        <OptionsGroup />
      </div>
      <NewDeckDialog open={creating} onClose={() => setCreating(false)} onCreated={onOpenDeck} />
    </>
  );
}

function TodayPanel({ overview, onStudy }: { overview: OverviewQuery; onStudy: () => void }) {
  const { settings } = useSettings();
  const { newPerDay } = settings.flashcards;
  const { error, reload } = overview;
  const data = overview.data?.summary;
  const n = data ? data.due + data.newToday : 0;
  const note = allowanceNote(data, newPerDay);
  return (
    <section className="panel panel-pad today-review" aria-label="Today’s review">
      <h2 className="h2">Today’s review</h2>
      {error && <ErrorBanner error={error} onRetry={reload} />}
      <div className="today-figure display">{todayFigure(data)}</div>
      <div className="muted">{todayLine(data, new Date())}</div>
      <div>
        <Button variant="primary" size="lg" disabled={n === 0} onClick={onStudy}>
          Study now
        </Button>
      </div>
      {note && <p className="today-note faint">{note}</p>}
    </section>
  );
}

function WhyItWorks() {
  return (
    <details className="panel panel-pad why-it-works">
      <summary className="h2">Why this method works</summary>
      <div className="stack gap-12">
        <div>
          <strong>1 · Recall before you look</strong>
          <p className="muted">
            Pulling an answer out of memory strengthens it far more than re-reading (the testing effect). Answer in your head — or type it — before flipping.
          </p>
        </div>
        <div>
          <strong>2 · Review just before you’d forget</strong>
          <p className="muted">
            Quillbee uses FSRS, a modern research-based scheduler. It predicts when each card’s memory will fade and brings it back right then — so easy cards wait months and hard ones return tomorrow.
          </p>
        </div>
        <div>
          <strong>3 · Be honest, mix it up</strong>
          <p className="muted">
            Rate how it really went: Again if you missed it, Hard if it was a struggle, Good if you got it, Easy if it was instant. Cards from different decks are shuffled together (interleaving), which helps on exams.
          </p>
        </div>
        <p className="faint">
          Tips: one fact per card · put questions in your own words · make cards for “why” and “how”, not just definitions · review a little every day rather than cramming.
        </p>
      </div>
    </details>
  );
}

function DeckList({ overview, onOpenDeck, onStudy, onCreate }: HomeProps & { overview: OverviewQuery; onCreate: () => void }) {
  const { settings } = useSettings();
  const { error, reload } = overview;
  const data = overview.data?.decks;
  const newLeftToday = newAllowance(settings.flashcards.newPerDay, overview.data?.newReviewed ?? 0);
  return (
    <section className="stack gap-8" aria-label="Decks">
      <SectionHead title="Decks" />
      {error && <ErrorBanner error={error} onRetry={reload} />}
      {!data ? (
        <Skeleton />
      ) : data.length === 0 ? (
        <div className="panel">
          <EmptyState
            title="No flashcards yet"
            mood="study"
            actions={
              <Button variant="primary" onClick={onCreate}>
                Make a deck
              </Button>
            }
          >
            Write your own cards, paste a list, or generate them from your notes with Make from notes.
          </EmptyState>
        </div>
      ) : (
        <div className="group">
          {data.map((deck) => (
            <DeckRow
              key={deck.id}
              deck={deck}
              newLeftToday={newLeftToday}
              onOpen={() => onOpenDeck(deck.id)}
              onStudy={() => onStudy(deck.id, deck.title)}
            />
          ))}
        </div>
      )}
    </section>
  );
}

function DeckRow({ deck, newLeftToday, onOpen, onStudy }: { deck: DeckSummary; newLeftToday: number; onOpen: () => void; onStudy: () => void }) {
  const { courseById } = useCourses();
  const confirm = useConfirm();
  const toast = useToast();
  const colour = deck.courseId === null ? undefined : courseById.get(deck.courseId)?.color;

  const remove = async () => {
    const ok = await confirm({
      title: `Delete “${deck.title}”?`,
      message: "It moves to Recently deleted in Settings, with its review history.",
      confirmLabel: "Delete",
      destructive: true,
    });
    if (!ok) return;
    try {
      await deleteDeck(deck);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
      return;
    }
    toast.show(`Moved “${deck.title}” to Recently deleted`, {
      action: { label: "Undo", run: () => void restoreDeck(deck).catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" })) },
    });
  };

  return (
    <div className="row deck-row" data-deck={deck.id}>
      <span className="deck-icon" style={colour ? { color: colour, background: `color-mix(in srgb, ${colour} 14%, transparent)` } : undefined}>
        <Layers size={16} aria-hidden />
      </span>
      <div className="grow stack">
        <button type="button" className="deck-title link-btn" onClick={onOpen}>
          {deck.title}
        </button>
        <div className="deck-sub faint">
          <CourseChip courseId={deck.courseId} />
          <span>{cardsText(deck.cardCount)}</span>
          {deck.learnedCount > 0 && <span>{`${deck.learnedCount} learned`}</span>}
          {deck.source === "ai" && <span>AI generated</span>}
        </div>
      </div>
      <div className="deck-chips">
        {deckChips(deck).map((chip) => (
          <span key={chip.text} className={cls("chip", chip.tone)}>
            {chip.text}
          </span>
        ))}
      </div>
      <Button size="sm" onClick={onOpen}>
        Cards
      </Button>
      <Button size="sm" variant="primary" disabled={!deckStudyable(deck, newLeftToday)} onClick={onStudy}>
        Study
      </Button>
      <IconButton label="Delete deck" size="sm" onClick={() => void remove()}>
        <Trash2 size={15} />
      </IconButton>
    </div>
  );
}

function OptionsGroup() {
  const { settings, updateSettings } = useSettings();
  const toast = useToast();
  const options = settings.flashcards;
  const save = (patch: Partial<typeof options>) =>
    void updateSettings("flashcards", { ...options, ...patch }).catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" }));
  const knownPace = (NEW_PER_DAY_OPTIONS as readonly number[]).includes(options.newPerDay);
  const knownRetention = RETENTION_OPTIONS.some((o) => o.value === options.retention);
  return (
    <section className="stack gap-8" aria-label="Options">
      <SectionHead title="Options" />
      <div className="group">
        <div className="row option-row">
          <div className="grow">
            <label htmlFor="fc-new-per-day">New cards per day</label>
            <div className="faint">Each new card comes back several times over the next days. 10–20 is a good pace.</div>
          </div>
          <Select id="fc-new-per-day" value={String(options.newPerDay)} onChange={(e) => save({ newPerDay: Number(e.target.value) })}>
            {NEW_PER_DAY_OPTIONS.map((n) => (
              <option key={n} value={n}>
                {n}
              </option>
            ))}
            {!knownPace && <option value={options.newPerDay}>{options.newPerDay}</option>}
          </Select>
        </div>
        <div className="row option-row">
          <div className="grow">
            <label htmlFor="fc-retention">Target memory</label>
            <div className="faint">How likely you should be to remember a card when it comes back. Higher means more reviews.</div>
          </div>
          <Select id="fc-retention" value={String(options.retention)} onChange={(e) => save({ retention: Number(e.target.value) })}>
            {RETENTION_OPTIONS.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
            {!knownRetention && <option value={options.retention}>{`${Math.round(options.retention * 100)}%`}</option>}
          </Select>
        </div>
        <div className="row option-row">
          <div className="grow">
            <div>Type my answer before flipping</div>
            <div className="faint">Writing the answer out makes recall more effortful, and better remembered.</div>
          </div>
          <Switch label="Type answers" checked={options.typeAnswer} onChange={(typeAnswer) => save({ typeAnswer })} />
        </div>
      </div>
    </section>
  );
}

function NewDeckDialog({ open, onClose, onCreated }: { open: boolean; onClose: () => void; onCreated: (deckId: number) => void }) {
  const { courses } = useCourses();
  const toast = useToast();
  const [title, setTitle] = useState("");
  const [courseId, setCourseId] = useState("");
  const [busy, setBusy] = useState(false);
  const choices = courses.filter((c) => !c.archived && !c.deletedAt);
  const close = () => {
    setTitle("");
    setCourseId("");
    onClose();
  };
  const create = async () => {
    if (!title.trim() || busy) return;
    setBusy(true);
    try {
      const id = await createDeck(courseId === "" ? null : Number(courseId), title, [], "manual");
      close();
      onCreated(id);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal
      open={open}
      onClose={close}
      size="narrow"
      title="New deck"
      footer={
        <>
          <Button onClick={close}>Cancel</Button>
          <Button variant="primary" busy={busy} disabled={!title.trim()} onClick={() => void create()}>
            Create
          </Button>
        </>
      }
    >
      <form
        className="stack gap-12"
        onSubmit={(e) => {
          e.preventDefault();
          void create();
        }}
      >
        <Field label="Title" htmlFor="fc-deck-title">
          <Input id="fc-deck-title" autoFocus placeholder="e.g. Neurotransmitters" value={title} onChange={(e) => setTitle(e.target.value)} />
        </Field>
        <Field label="Course" htmlFor="fc-deck-course">
          <Select id="fc-deck-course" value={courseId} onChange={(e) => setCourseId(e.target.value)}>
            <option value="">None</option>
            {choices.map((c) => (
              <option key={c.id} value={c.id}>
                {c.code || c.name}
              </option>
            ))}
          </Select>
        </Field>
      </form>
    </Modal>
  );
}
