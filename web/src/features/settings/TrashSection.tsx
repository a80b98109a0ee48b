// Recently deleted: every soft-deleted item of the ten tables, to restore or to delete for good.
import { memo, useCallback, useMemo, useRef, useState } from "react";
import { useEdition } from "../../context";
import { timeAgo } from "../../lib/relativeTime";
import { transactAfterBackup } from "../../data";
import { useQuery } from "../../data/useQuery";
import { native } from "../../platform";
import { Button, ErrorBanner, Skeleton, useConfirm, useToast } from "../../ui";
import { VirtualRows, type VirtualRowProps } from "../../ui/VirtualRows";
import { Group, Row, useSectionActions } from "./parts";
import { listDeleted, purgeItems, RECENTLY_DELETED_KEYS, restoreItem, type DeletedItem } from "./recentlyDeleted";
import { purgeConfirm, TRASH_LABELS } from "./trashTexts";

/** A row's height before it is measured: a title over one small line, with two buttons. */
const TRASH_ROW_HEIGHT = 57;

const NO_ITEMS: DeletedItem[] = [];

export function TrashSection() {
  const { isDesktop } = useEdition();
  const toast = useToast();
  const confirm = useConfirm();
  const list = useQuery(RECENTLY_DELETED_KEYS, listDeleted);
  const { busy, run } = useSectionActions();
  // What was deleted for good leaves the list as soon as the deletion has committed; the re-read
  // that the deletion asks for replaces the list once it answers, with the same rows.
  const [purged, setPurged] = useState<{ from: DeletedItem[]; gone: ReadonlySet<DeletedItem> } | null>(null);
  const items = useMemo(() => {
    const shown = list.data ?? NO_ITEMS;
    return purged && purged.from === shown ? shown.filter((item) => !purged.gone.has(item)) : shown;
  }, [list.data, purged]);
  const deleting = busy === "purge";

  const restore = (item: DeletedItem) => run(`restore:${item.table}:${item.id}`, () => restoreItem(item), `Restored “${item.title}”`);

  // The list can hold thousands of rows: they get handlers that never change, so a busy state
  // re-renders only the rows it concerns.
  const latest = useRef({ restore, purge: (_: DeletedItem[]) => Promise.resolve() });
  const onRestore = useCallback((item: DeletedItem) => void latest.current.restore(item), []);
  const onDelete = useCallback((item: DeletedItem) => void latest.current.purge([item]), []);

  const purge = async (chosen: DeletedItem[]) => {
    if (!(await confirm(purgeConfirm(chosen, { safetyBackup: isDesktop })))) return;
    const from = list.data;
    await run("purge", async () => {
      const outcome = await purgeItems(chosen, {
        transactAfterBackup: isDesktop ? (statements, keys, committed) => transactAfterBackup("pre-delete", statements, keys, committed) : undefined,
        committed: () => {
          if (from) setPurged({ from, gone: new Set(chosen) });
        },
        removeFile: (path) => native.materialDeleteFile(path),
      });
      toast.show(outcome.text, outcome.ok ? undefined : { tone: "error" });
    });
  };

  latest.current = { restore, purge };

  // The list measures its rows by key: a new key function on every render would have it lay out all
  // of its thousands of rows again each time a button turns busy.
  const rowKey = useCallback((i: number) => `${items[i]!.table}:${items[i]!.id}`, [items]);

  return (
    <Group title="Recently deleted" description="Deleted items wait here until you remove them for good. Nothing is ever deleted automatically.">
      {list.error && (
        <div className="row">
          <div className="grow">
            <ErrorBanner error={list.error} onRetry={list.reload} />
          </div>
        </div>
      )}
      {list.loading && list.data === undefined ? (
        <div className="row">
          <div className="grow">
            <Skeleton count={3} />
          </div>
        </div>
      ) : items.length === 0 && !list.error ? (
        <Row label="Nothing here" hint="Things you delete can be restored from this list." />
      ) : (
        // Only the rows near the screen are drawn: thousands of deleted items open as fast as a few.
        <div className="virtual-list" role="list" aria-label="Deleted items">
          <VirtualRows
            count={items.length}
            estimateSize={TRASH_ROW_HEIGHT}
            rowKey={rowKey}
            renderRow={(i, place) => {
              const item = items[i]!;
              return (
                <TrashRow
                  place={place}
                  item={item}
                  restoring={busy === `restore:${item.table}:${item.id}`}
                  deleting={deleting}
                  onRestore={onRestore}
                  onDelete={onDelete}
                />
              );
            }}
          />
        </div>
      )}
      {items.length > 1 && (
        <div className="row settings-footer-row">
          <Button variant="quiet-danger" busy={deleting} onClick={() => void purge(items)}>
            Delete all permanently…
          </Button>
        </div>
      )}
    </Group>
  );
}

/** The list hands each row a new place object on every render; its fields are what count. */
function sameRow(a: TrashRowProps, b: TrashRowProps): boolean {
  return (
    a.item === b.item &&
    a.restoring === b.restoring &&
    a.deleting === b.deleting &&
    a.onRestore === b.onRestore &&
    a.onDelete === b.onDelete &&
    a.place.ref === b.place.ref &&
    a.place["data-index"] === b.place["data-index"] &&
    a.place["aria-setsize"] === b.place["aria-setsize"] &&
    a.place["aria-posinset"] === b.place["aria-posinset"]
  );
}

interface TrashRowProps {
  place: VirtualRowProps;
  item: DeletedItem;
  restoring: boolean;
  deleting: boolean;
  onRestore: (item: DeletedItem) => void;
  onDelete: (item: DeletedItem) => void;
}

const TrashRow = memo(function TrashRow({
  place,
  item,
  restoring,
  deleting,
  onRestore,
  onDelete,
}: TrashRowProps) {
  return (
    <Row place={place} className="trash-row" label={item.title} hint={`${TRASH_LABELS[item.table]} · Deleted ${timeAgo(item.deletedAt)}`}>
      <Button size="sm" busy={restoring} onClick={() => onRestore(item)}>
        Restore
      </Button>
      <Button size="sm" variant="quiet-danger" disabled={deleting} onClick={() => onDelete(item)}>
        Delete
      </Button>
    </Row>
  );
}, sameRow);
