// The review queue's due cards come from two reads the due-time index serves; on one fixture of the
// edge cases they are exactly the cards, in exactly the order, of the one read they replace.
import { expect, it } from "vitest";
import { withFixtureDatabase } from "../../test/fixtureDatabase";
import { roundRobin } from "../../engines/fsrs";
import { reviewQueueIds } from ".";

const NOW = new Date("2026-10-14T09:00:00.000Z");

const database = withFixtureDatabase(() => FIXTURE);

/**
 * Decks: 1 and 2 live, 3 deleted, 4 of a deleted course, 5 of a live course. Cards reviewed and
 * without a due time, due exactly now, due a millisecond after, due at the same moment in several
 * decks with ids out of due order, due long ago, written without milliseconds, in every phase; new
 * cards with and without a due time.
 */
const FIXTURE = `
  INSERT INTO courses (id, name, deleted_at) VALUES (1, 'Gone', '2026-01-01T00:00:00Z'), (2, 'Now', NULL);
  INSERT INTO flashcard_decks (id, title, course_id, deleted_at) VALUES
    (1, 'A', NULL, NULL), (2, 'B', NULL, NULL), (3, 'Deleted', NULL, '2026-10-01T00:00:00Z'), (4, 'Of gone', 1, NULL), (5, 'Of now', 2, NULL);
  INSERT INTO flashcards (id, deck_id, front, back, phase, due_at) VALUES
    (1, 1, 'a1', '', 'review', NULL),
    (2, 1, 'a2', '', 'review', '2026-10-14T09:00:00.000Z'),
    (3, 1, 'a3', '', 'review', '2026-10-14T09:00:00.001Z'),
    (4, 2, 'b1', '', 'learning', '2026-10-13T08:00:00.000Z'),
    (5, 1, 'a4', '', 'relearning', '2026-10-13T08:00:00.000Z'),
    (6, 2, 'b2', '', 'review', '2026-10-13T08:00:00.000Z'),
    (7, 2, 'b3', '', 'review', '2024-01-01T00:00:00.000Z'),
    (8, 2, 'b4', '', 'review', '2026-10-14T08:59:59Z'),
    (9, 1, 'a5', '', 'new', NULL),
    (10, 1, 'a6', '', 'new', '2026-10-01T00:00:00.000Z'),
    (11, 3, 'd1', '', 'review', '2026-10-10T00:00:00.000Z'),
    (12, 3, 'd2', '', 'review', NULL),
    (13, 4, 'g1', '', 'review', '2026-10-10T00:00:00.000Z'),
    (14, 5, 'n1', '', 'review', '2026-10-10T00:00:00.000Z'),
    (15, 5, 'n2', '', 'learning', NULL),
    (16, 2, 'b5', '', 'review', NULL),
    (17, 1, 'a7', '', 'review', '2026-11-01T00:00:00.000Z');
`;

const LIVE_DECK = "d.deleted_at IS NULL AND (+d.course_id IS NULL OR +d.course_id IN (SELECT id FROM courses WHERE deleted_at IS NULL))";

/** The due part of the queue as it was read before: one condition, one order. */
function oldDue(deckId: number | null): number[] {
  const due = database().raw.exec({
    sql: `SELECT f.id, f.deck_id AS deckId FROM flashcards f JOIN flashcard_decks d ON d.id = f.deck_id
           WHERE (f.phase <> 'new' AND (f.due_at IS NULL OR f.due_at <= ?1)) AND ${deckId !== null ? "f.deck_id = ?2" : LIVE_DECK}
           ORDER BY f.due_at, f.id`,
    bind: deckId !== null ? [NOW.toISOString(), deckId] : [NOW.toISOString()],
    rowMode: "object",
    returnValue: "resultRows",
  }) as unknown as { id: number; deckId: number }[];
  return roundRobin(due, (c) => c.deckId).map((c) => c.id);
}

it("queues the same due cards in the same order over every live deck", async () => {
  const ids = await reviewQueueIds({ newPerDay: 0, now: NOW });
  expect(ids).toEqual(oldDue(null));
  expect([...ids].sort((a, b) => a - b)).toEqual([1, 2, 4, 5, 6, 7, 8, 14, 15, 16]);
});

it.each([1, 2, 3, 4, 5, 99])("queues the same due cards in the same order for deck %i", async (deckId) => {
  expect(await reviewQueueIds({ deckId, newPerDay: 0, now: NOW })).toEqual(oldDue(deckId));
});

it("puts the new cards after the due ones as before", async () => {
  expect(await reviewQueueIds({ newPerDay: 20, now: NOW })).toEqual([...oldDue(null), 9, 10]);
});
