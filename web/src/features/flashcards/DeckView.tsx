// One deck's cards: the add form, the list with each card's state, and the paste and edit dialogs.
import { ClipboardPaste, Pencil, Trash2 } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { errorMessage, useQuery } from "../../data";
import { addCard, deleteCard, getDeck, listCards, updateCard, type Flashcard } from "../../data/entities";
import { parseCardList } from "../../engines/fsrs";
import { Button, EmptyState, ErrorBanner, Field, IconButton, Modal, PageHeader, Skeleton, Textarea, useToast } from "../../ui";
import { cardStatus, cardsText, plural } from "./texts";

interface DeckViewProps {
  deckId: number;
  onBack: () => void;
  onStudy: (title: string) => void;
}

export function DeckView({ deckId, onBack, onStudy }: DeckViewProps) {
  const deck = useQuery(["flashcard_decks"], () => getDeck(deckId), [deckId]);
  const cards = useQuery(["flashcards"], () => listCards(deckId), [deckId]);
  const [pasting, setPasting] = useState(false);
  const [editing, setEditing] = useState<Flashcard | null>(null);
  const title = deck.data?.title ?? "";
  const count = cards.data?.length ?? 0;

  if (deck.data === null) {
    return (
      <>
        <PageHeader title="Deck not found" back={{ label: "Flashcards", onClick: onBack }} />
        <div className="page-body">
          <EmptyState title="This deck is gone">It may have been moved to Recently deleted.</EmptyState>
        </div>
      </>
    );
  }

  return (
    <>
      <PageHeader
        title={title || "…"}
        subtitle={cards.data ? cardsText(count) : undefined}
        back={{ label: "Flashcards", onClick: onBack }}
        actions={
          <>
            <Button icon={<ClipboardPaste size={15} />} onClick={() => setPasting(true)}>
              Paste a list
            </Button>
            <Button variant="primary" disabled={count === 0} onClick={() => onStudy(title)}>
              Study
            </Button>
          </>
        }
      />
      <div className="page-body stack gap-16">
        {(deck.error || cards.error) && <ErrorBanner error={deck.error ?? cards.error} onRetry={() => (deck.reload(), cards.reload())} />}
        <AddCardForm deckId={deckId} />
        {!cards.data ? (
          <Skeleton />
        ) : cards.data.length === 0 ? (
          <div className="panel">
            <EmptyState title="No cards in this deck" mood="study">
              Add your first card above, or paste a whole list.
            </EmptyState>
          </div>
        ) : (
          <div className="group card-list">
            {cards.data.map((card) => (
              <CardRow key={card.id} card={card} onEdit={() => setEditing(card)} />
            ))}
          </div>
        )}
      </div>
      <PasteListDialog deckId={deckId} open={pasting} onClose={() => setPasting(false)} />
      <EditCardDialog card={editing} onClose={() => setEditing(null)} />
    </>
  );
}

function AddCardForm({ deckId }: { deckId: number }) {
  const toast = useToast();
  const [front, setFront] = useState("");
  const [back, setBack] = useState("");
  const [busy, setBusy] = useState(false);
  const frontRef = useRef<HTMLTextAreaElement>(null);
  const ready = front.trim() !== "" && back.trim() !== "";
  const add = async () => {
    if (!ready || busy) return;
    setBusy(true);
    try {
      await addCard(deckId, front, back);
      setFront("");
      setBack("");
      frontRef.current?.focus();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setBusy(false);
    }
  };
  const submitKey = (e: KeyboardEvent) => {
    if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      void add();
    }
  };
  return (
    <section className="panel panel-pad add-card" aria-label="Add a card">
      <div className="grid-2 add-card-fields">
        <Field label="Front (question)" htmlFor="fc-front">
          <Textarea id="fc-front" ref={frontRef} rows={2} placeholder="e.g. What does the hippocampus do?" value={front} onChange={(e) => setFront(e.target.value)} onKeyDown={submitKey} />
        </Field>
        <Field label="Back (answer)" htmlFor="fc-back">
          <Textarea id="fc-back" rows={2} placeholder="e.g. Forms new long-term memories (consolidation)" value={back} onChange={(e) => setBack(e.target.value)} onKeyDown={submitKey} />
        </Field>
      </div>
      <div className="hstack gap-12">
        <Button variant="primary" busy={busy} disabled={!ready} onClick={() => void add()}>
          Add card
        </Button>
        <span className="faint">Ctrl+↩ to add · Tip: ask “why/how”, keep one idea per card</span>
      </div>
    </section>
  );
}

function CardRow({ card, onEdit }: { card: Flashcard; onEdit: () => void }) {
  const toast = useToast();
  const status = cardStatus(card, new Date());
  return (
    <div className="row card-row" data-card={card.id}>
      <div className="grow card-texts">
        <div className="card-front selectable">{card.front}</div>
        <div className="card-back muted selectable">{card.back}</div>
      </div>
      <span className="card-status faint" title={status.title ?? undefined}>
        {status.text}
      </span>
      <IconButton label="Edit card" size="sm" onClick={onEdit}>
        <Pencil size={14} />
      </IconButton>
      <IconButton label="Delete card" size="sm" onClick={() => void deleteCard(card.id).catch((e: unknown) => toast.show(errorMessage(e), { tone: "error" }))}>
        <Trash2 size={14} />
      </IconButton>
    </div>
  );
}

const PASTE_PLACEHOLDER = "Dopamine :: Reward, motivation and movement\nMitochondria - Site of cellular respiration";

function PasteListDialog({ deckId, open, onClose }: { deckId: number; open: boolean; onClose: () => void }) {
  const toast = useToast();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const cards = parseCardList(text);
  const close = () => {
    setText("");
    onClose();
  };
  const add = async () => {
    if (cards.length === 0 || busy) return;
    setBusy(true);
    let added = 0;
    try {
      // One by one, in the list's order, so the cards keep the order they were pasted in.
      for (const card of cards) {
        await addCard(deckId, card.front, card.back);
        added += 1;
      }
      toast.show(`Added ${plural(added, "card", "cards")}`);
      close();
    } catch (e) {
      toast.show(added > 0 ? `Added ${plural(added, "card", "cards")}, then: ${errorMessage(e)}` : errorMessage(e), { tone: "error" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal
      open={open}
      onClose={close}
      title="Paste a list of cards"
      description="One card per line. Separate the question and answer with a tab (copy two columns from a spreadsheet), “ :: ”, “ - ” or “;”."
      footer={
        <>
          <Button onClick={close}>Cancel</Button>
          <Button variant="primary" busy={busy} disabled={cards.length === 0} onClick={() => void add()}>
            {`Add ${plural(cards.length, "card", "cards")}`}
          </Button>
        </>
      }
    >
      <div className="stack gap-8">
        <Textarea className="paste-list" aria-label="Cards, one per line" rows={8} placeholder={PASTE_PLACEHOLDER} value={text} onChange={(e) => setText(e.target.value)} />
        {text.trim() !== "" && <div className="faint">{`${plural(cards.length, "card", "cards")} found.`}</div>}
      </div>
    </Modal>
  );
}

function EditCardDialog({ card, onClose }: { card: Flashcard | null; onClose: () => void }) {
  return (
    <Modal open={card !== null} onClose={onClose} title="Edit card" description="Editing keeps the card’s review history.">
      {card && <EditCardForm key={card.id} card={card} onClose={onClose} />}
    </Modal>
  );
}

function EditCardForm({ card, onClose }: { card: Flashcard; onClose: () => void }) {
  const toast = useToast();
  const [front, setFront] = useState(card.front);
  const [back, setBack] = useState(card.back);
  const [busy, setBusy] = useState(false);
  const ready = front.trim() !== "" && back.trim() !== "";
  const save = async () => {
    if (!ready || busy) return;
    setBusy(true);
    try {
      await updateCard(card.id, front, back);
      onClose();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
      setBusy(false);
    }
  };
  return (
    <div className="stack gap-12">
      <Field label="Front" htmlFor="fc-edit-front">
        <Textarea id="fc-edit-front" rows={3} value={front} onChange={(e) => setFront(e.target.value)} />
      </Field>
      <Field label="Back" htmlFor="fc-edit-back">
        <Textarea id="fc-edit-back" rows={3} value={back} onChange={(e) => setBack(e.target.value)} />
      </Field>
      <div className="dialog-actions">
        <Button onClick={onClose}>Cancel</Button>
        <Button variant="primary" busy={busy} disabled={!ready} onClick={() => void save()}>
          Save
        </Button>
      </div>
    </div>
  );
}
