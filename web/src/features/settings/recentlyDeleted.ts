// Recently deleted: the soft-deleted rows of the ten tables, brought back or removed for good.

import { activityText, errorMessage, NOW_SQL, restoreDeleted, select, transact, type Statement } from "../../data";
import { isTrashTable, purgeDoneText, purgeFailedText, TRASH_TABLES, type TrashTable } from "./trashTexts";

export interface DeletedItem {
  table: TrashTable;
  id: number;
  title: string;
  deletedAt: string;
  /** The stored copy of a material's file, removed with the row. */
  filePath: string | null;
}

const TITLE_SQL: Partial<Record<TrashTable, string>> = {
  courses: "CASE WHEN code != '' THEN code || ' — ' || name ELSE name END",
};

/** One UNION ALL over the ten tables, newest deletion first. Table names come from the list only. */
export const RECENTLY_DELETED_SQL =
  TRASH_TABLES.map(
    (table) =>
      `SELECT '${table}' AS "table", id, ${TITLE_SQL[table] ?? "title"} AS title, deleted_at, ` +
      `${table === "materials" ? "file_path" : "NULL"} AS file_path FROM ${table} WHERE deleted_at IS NOT NULL`,
  ).join(" UNION ALL ") + ` ORDER BY deleted_at DESC, "table", id DESC`;

/** The query keys of the list: it re-reads when any of the ten tables changes. */
export const RECENTLY_DELETED_KEYS: readonly string[] = TRASH_TABLES;

export async function listDeleted(): Promise<DeletedItem[]> {
  const rows = await select<{ table: unknown; id: number; title: string | null; deletedAt: string; filePath: string | null }>(
    RECENTLY_DELETED_SQL,
  );
  return rows
    .filter((r) => isTrashTable(r.table))
    .map((r) => ({
      table: r.table as TrashTable,
      id: r.id,
      title: r.title || "Untitled",
      deletedAt: r.deletedAt,
      filePath: r.filePath || null,
    }));
}

/** Refuses a table outside the ten before its name reaches any SQL text. */
function checkedTable(table: string): TrashTable {
  if (!isTrashTable(table)) throw `Items of the kind “${table}” can’t be deleted here.`;
  return table;
}

export function restoreItem(item: Pick<DeletedItem, "table" | "id" | "title">) {
  return restoreDeleted(checkedTable(item.table), item.id, activityText.restored(item.title));
}

// Rows that hang off a course go with it (the schema cascades), so their screens re-read too.
const COURSE_DEPENDENTS = ["grade_categories", "study_topics", "goals", "flashcard_decks", "quizzes", "study_guides"];
const ALWAYS_RE_READ = ["assignments", "events", "study_sessions", "notes", "materials"];

export interface PurgeDeps {
  /**
   * The deletion with the safety copy made before it commits, in one command: the desktop's
   * `transactAfterBackup` with its pre-delete backup; none on the web, which deletes with `transact`.
   */
  transactAfterBackup?: (statements: Statement[], keys: readonly string[], committed: () => void) => Promise<unknown>;
  /** Told once the deletion has committed, before the lists re-read (and before any file goes). */
  committed?: () => void;
  /** Removes a stored file; a failure leaves the file and is not reported. */
  removeFile: (path: string) => Promise<unknown>;
}

export type PurgeOutcome = { ok: true; text: string } | { ok: false; text: string };

/** The table numbers of the chosen-items list: each table's place among the ten, one decimal digit. */
const TABLE_NUMBER = new Map(TRASH_TABLES.map((table, i) => [table, i]));

/**
 * One chosen item as one number: its id with its table's digit after it. A flat list of numbers is
 * read by json_each as it stands; a list of [table, id] pairs had SQLite render and parse each pair
 * again, which took as long as all the deletes (5,000 items: about 30 ms against 19).
 */
function chosenNumber(table: TrashTable, id: number): number {
  const n = id * 10 + TABLE_NUMBER.get(table)!;
  // Far beyond any id SQLite hands out here; checked so that no item is ever taken for another.
  if (!Number.isSafeInteger(id) || id < 0 || !Number.isSafeInteger(n)) throw `The item “${table} ${id}” can’t be deleted here.`;
  return n;
}

/** The `purged` sentence around its title, bound as parameters so that the text stays in one place. */
const [PURGED_BEFORE, PURGED_AFTER] = activityText.purged("\u0000").split("\u0000");

/**
 * The statements that delete the items for good: first ONE INSERT of every `purged` activity row, in
 * list order, then one DELETE per table over the list of its ids. The activity rows read each title
 * from its row before the row goes (an empty one reads "Untitled", as in the list), so the command
 * carries only numbers: with every title and sentence in it, deleting 5,000 items sent 300 KB, and
 * encoding and sending that took longer than the deletion itself. An item whose row is no longer a
 * deleted one (restored or removed elsewhere since the list was read) is not deleted, and so gets no
 * activity row either.
 *
 * The titles come from one join per table over the chosen list, the list read first (CROSS JOIN
 * keeps that order: the list has no index, so the other order scans it once per row of the table),
 * and the time is worked out once for all the rows rather than by the column's default row by row.
 * With a CASE of ten correlated subqueries per item instead, the INSERT took three times as long
 * (5,000 items: about 30 ms against 9), each title being looked up twice.
 */
export function purgeStatements(items: readonly DeletedItem[]): Statement[] {
  const idsByTable = new Map<TrashTable, number[]>();
  const chosen: number[] = [];
  for (const item of items) {
    const table = checkedTable(item.table);
    chosen.push(chosenNumber(table, item.id));
    const ids = idsByTable.get(table);
    if (ids) ids.push(item.id);
    else idsByTable.set(table, [item.id]);
  }
  // Table names and title expressions come from the list of ten only; the items are parameters.
  const titled = [...idsByTable.keys()].map(
    (table) =>
      `SELECT chosen.key AS place, '${table}' AS entity, COALESCE(NULLIF(${TITLE_SQL[table] ?? "title"}, ''), 'Untitled') AS title ` +
      `FROM json_each(?1) AS chosen CROSS JOIN ${table} AS item ON item.id = chosen.value / 10 ` +
      `WHERE chosen.value % 10 = ${TABLE_NUMBER.get(table)} AND item.deleted_at IS NOT NULL`,
  );
  const activity: Statement = {
    sql: `INSERT INTO activity (at, kind, entity, entity_id, course_id, summary)
          SELECT (SELECT ${NOW_SQL}), 'purged', entity, NULL, NULL, ?2 || title || ?3
            FROM (${titled.join(" UNION ALL ")}) ORDER BY place`,
    params: [JSON.stringify(chosen), PURGED_BEFORE ?? "", PURGED_AFTER ?? ""],
  };
  const deletes: Statement[] = [...idsByTable].map(([table, ids]) => ({
    sql: `DELETE FROM ${table} WHERE id IN (SELECT value FROM json_each(?1)) AND deleted_at IS NOT NULL`,
    params: [JSON.stringify(ids)],
  }));
  return [activity, ...deletes];
}

/**
 * Deletes the items for good. Every row goes in ONE transaction with its `purged` activity row, so a
 * failure anywhere (the safety backup's too) deletes nothing and "Nothing was deleted" stays true;
 * stored files are removed only once that transaction has committed.
 */
export async function purgeItems(items: readonly DeletedItem[], deps: PurgeDeps): Promise<PurgeOutcome> {
  if (items.length === 0) return { ok: true, text: purgeDoneText(items) };
  try {
    const statements = purgeStatements(items);
    const tables = new Set<string>([...items.map((i) => i.table), ...ALWAYS_RE_READ]);
    if (items.some((i) => i.table === "courses")) for (const t of COURSE_DEPENDENTS) tables.add(t);
    const committed = () => deps.committed?.();
    // Sent at once: the command is on its way before the page renders what the click changed.
    if (deps.transactAfterBackup) await deps.transactAfterBackup(statements, [...tables], committed);
    else {
      await transact(statements, ...tables);
      committed();
    }
  } catch (e) {
    return { ok: false, text: purgeFailedText(errorMessage(e)) };
  }
  const files = items.map((i) => i.filePath).filter((p): p is string => !!p);
  await Promise.allSettled(files.map((path) => Promise.resolve().then(() => deps.removeFile(path))));
  return { ok: true, text: purgeDoneText(items) };
}
