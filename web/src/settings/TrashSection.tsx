// Recently deleted: every soft-deleted item of the ten tables, to restore or to delete for good.
import { useApp } from "../app/context";
import { timeAgo } from "../app/time";
import { useQuery } from "../data/useQuery";
import { native } from "../native/bridge";
import { Button, ErrorBanner, Skeleton, useConfirm, useToast } from "../ui";
import { Group, Row, useSectionActions } from "./parts";
import { listDeleted, purgeItems, RECENTLY_DELETED_KEYS, restoreItem, type DeletedItem } from "./recentlyDeleted";
import { purgeConfirm, TRASH_LABELS } from "./trashTexts";

export function TrashSection() {
  const { isDesktop } = useApp();
  const toast = useToast();
  const confirm = useConfirm();
  const list = useQuery(RECENTLY_DELETED_KEYS, listDeleted);
  const { busy, run } = useSectionActions();
  const items = list.data ?? [];
  const deleting = busy === "purge";

  const restore = (item: DeletedItem) => run(`restore:${item.table}:${item.id}`, () => restoreItem(item), `Restored “${item.title}”`);

  const purge = async (chosen: DeletedItem[]) => {
    if (!(await confirm(purgeConfirm(chosen, { safetyBackup: isDesktop })))) return;
    await run("purge", async () => {
      const outcome = await purgeItems(chosen, {
        safetyBackup: isDesktop ? () => native.backupCreate("pre-delete") : undefined,
        removeFile: (path) => native.materialDeleteFile(path),
      });
      toast.show(outcome.text, outcome.ok ? undefined : { tone: "error" });
    });
  };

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
        items.map((item) => (
          <Row
            key={`${item.table}:${item.id}`}
            className="trash-row"
            label={item.title}
            hint={`${TRASH_LABELS[item.table]} · Deleted ${timeAgo(item.deletedAt)}`}
          >
            <Button size="sm" busy={busy === `restore:${item.table}:${item.id}`} onClick={() => void restore(item)}>
              Restore
            </Button>
            <Button size="sm" variant="quiet-danger" disabled={deleting} onClick={() => void purge([item])}>
              Delete
            </Button>
          </Row>
        ))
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
