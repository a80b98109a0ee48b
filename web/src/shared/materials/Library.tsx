// The student's library: files, links and notes in one list, with the selected one beside it. The
// Materials page shows it whole; a course page embeds it fixed to that course.
import { FileImage, FilePen, FileText, File as FileIcon, Link2, NotebookPen, Plus, Presentation, Search, Upload } from "lucide-react";
import { memo, useCallback, useMemo, useState, type ReactNode } from "react";
import { useCourses, useFeatures } from "../../context";
import { errorMessage, useQuery } from "../../data";
import {
  getNote,
  insertMaterial,
  insertNote,
  listMaterials,
  listNotes,
  UNTITLED_NOTE,
  type Course,
  type Material,
  type NoteSummary,
} from "../../data/entities";
import {
  LIBRARY_CHIPS,
  MATERIAL_KIND_LABELS,
  libraryItems,
  type LibraryChip,
  type LibraryItem,
  type LibraryKind,
} from "../../engines/materials/library";
import { withoutExtension } from "../../lib/fileNames";
import { timeAgo } from "../../lib/relativeTime";
import { native, pickFile } from "../../platform";
import { Button, EmptyState, ErrorBanner, FilterChip, Input, PageHeader, Select, Skeleton, cls, useToast } from "../../ui";
import { VirtualRows, type VirtualRowProps } from "../../ui/VirtualRows";
import { AddLinkDialog } from "./AddLinkDialog";
import { MaterialViewer } from "./MaterialViewer";
import { NoteEditor } from "./NoteEditor";
import "./materials.css";

export const LIBRARY_TEXTS = {
  title: "Materials",
  subtitle: "Lecture notes, readings, slides and links, organised by course and topic",
  search: "Search titles, topics, tags, notes",
  empty: "Your library is empty",
  emptyText:
    "Add lecture slides, PDFs of readings, or write notes. Files are copied into Quillbee’s data folder so they stay available even if the originals move.",
  nothing: "Nothing matches.",
  selectTitle: "Select something to view",
  selectText: "PDFs and images preview here. Notes open in an editor that saves as you type.",
  signIn: "Sign in to add files",
};

/** The toast after adding files, by edition. */
export function addedFilesText(n: number, desktop: boolean): string {
  return (
    (n === 1 ? `Added ${n} file.` : `Added ${n} files.`) +
    (desktop ? " Copies are kept in your Quillbee library." : " They’re stored privately in your account.")
  );
}

const KIND_ICONS: Record<LibraryKind, ReactNode> = {
  pdf: <FileText size={16} />,
  document: <FilePen size={16} />,
  slides: <Presentation size={16} />,
  image: <FileImage size={16} />,
  text: <FileText size={16} />,
  link: <Link2 size={16} />,
  other: <FileIcon size={16} />,
  note: <NotebookPen size={16} />,
};

interface ImportedRecord {
  storedPath: string;
  originalName: string;
  sizeBytes: number;
  kind: Material["kind"];
}

/** A row's height before it is measured: a title over one small line. */
const LIBRARY_ROW_HEIGHT = 57;

type Selection = { type: "material" | "note"; id: number } | null;

/** One row; a change of selection re-renders only the two rows it concerns, not the whole list. */
const LibraryRow = memo(function LibraryRow({
  item,
  course,
  showCourse,
  selected,
  onSelect,
  ...place
}: {
  item: LibraryItem<Material, NoteSummary>;
  course: Course | undefined;
  showCourse: boolean;
  selected: boolean;
  onSelect: (type: "material" | "note", id: number) => void;
} & VirtualRowProps) {
  const title = item.material?.title ?? item.note?.title ?? "";
  const line = [MATERIAL_KIND_LABELS[item.kind], showCourse && course ? course.code || course.name : "", item.material?.topic ?? "", timeAgo(item.at)].filter(
    Boolean,
  );
  return (
    <button
      {...place}
      type="button"
      role="listitem"
      className={cls("row interactive library-row", selected && "selected")}
      aria-current={selected || undefined}
      onClick={() => onSelect(item.note ? "note" : "material", item.note?.id ?? item.material!.id)}
    >
      <span className={cls("library-icon", !course && "faint")} style={course ? { color: course.color } : undefined} aria-hidden>
        {KIND_ICONS[item.kind]}
      </span>
      <span className="stack grow library-row-text">
        <span className="library-row-title">{title}</span>
        <span className="faint library-row-line">{line.join(" · ")}</span>
      </span>
    </button>
  );
});

/** The note opened from the list: its body is read only now, the list carries none. */
function OpenNote({ id, onDeleted }: { id: number; onDeleted: () => void }) {
  // Read once: the editor keeps its own text from then on, and a re-read after each of its saves
  // would carry the whole body back for nothing.
  const note = useQuery([], () => getNote(id), [id]);
  if (note.data === undefined) return note.error ? <ErrorBanner error={note.error} onRetry={note.reload} /> : <Skeleton count={3} />;
  if (note.data === null) return null;
  return <NoteEditor note={note.data} onDeleted={onDeleted} />;
}

export function Library({ courseId }: { courseId?: number }) {
  const embedded = courseId !== undefined;
  const { courses, courseById } = useCourses();
  const features = useFeatures();
  const toast = useToast();
  const [search, setSearch] = useState("");
  const [chip, setChip] = useState<LibraryChip>("all");
  const [courseFilter, setCourseFilter] = useState<number | null>(null);
  const [selected, setSelected] = useState<Selection>(null);
  const select = useCallback((type: "material" | "note", id: number) => setSelected({ type, id }), []);
  const [linking, setLinking] = useState(false);
  const [adding, setAdding] = useState(false);

  // A course filter whose course has gone is no filter.
  const filterCourse = embedded ? courseId : courseFilter !== null && courseById.has(courseFilter) ? courseFilter : null;
  const query = useQuery(
    ["materials", "notes", "courses"],
    async () => {
      const [materials, notes] = await Promise.all([
        listMaterials({ courseId: filterCourse, search }),
        listNotes(filterCourse, search),
      ]);
      return { materials, notes };
    },
    [filterCourse, search],
  );
  const materials = query.data?.materials;
  const notes = query.data?.notes;
  const items = useMemo(() => libraryItems(materials ?? [], notes ?? [], chip), [materials, notes, chip]);

  const selectedMaterial = selected?.type === "material" ? materials?.find((m) => m.id === selected.id) : undefined;
  const selectedNote = selected?.type === "note" ? notes?.find((n) => n.id === selected.id) : undefined;
  const failed = (e: unknown) => toast.show(errorMessage(e), { tone: "error" });

  const addFiles = async () => {
    let paths: string[];
    try {
      paths = await pickFile({ title: "Add study materials", multiple: true });
    } catch (e) {
      failed(e);
      return;
    }
    if (paths.length === 0) return;
    setAdding(true);
    let added = 0;
    try {
      for (const path of paths) {
        const imported = (await native.materialImport(path)) as ImportedRecord;
        await insertMaterial({
          courseId: filterCourse,
          title: withoutExtension(imported.originalName),
          kind: imported.kind,
          filePath: imported.storedPath,
          originalName: imported.originalName,
          sizeBytes: imported.sizeBytes,
        });
        added++;
      }
      toast.show(addedFilesText(added, features.desktop));
    } catch (e) {
      // The files added so far stay.
      failed(e);
    } finally {
      setAdding(false);
    }
  };

  const newNote = async () => {
    try {
      const id = await insertNote(filterCourse, UNTITLED_NOTE);
      setChip("all");
      setSelected({ type: "note", id });
    } catch (e) {
      failed(e);
    }
  };

  const actions = (
    <>
      <Button icon={<NotebookPen size={14} />} onClick={() => void newNote()}>
        New note
      </Button>
      <Button icon={<Plus size={14} />} onClick={() => setLinking(true)}>
        Add link
      </Button>
      <Button
        variant="primary"
        icon={<Upload size={14} />}
        busy={adding}
        disabled={!features.files}
        title={features.files ? undefined : LIBRARY_TEXTS.signIn}
        onClick={() => void addFiles()}
      >
        Add files
      </Button>
    </>
  );

  const nothingAtAll = materials !== undefined && notes !== undefined && materials.length === 0 && notes.length === 0 && search.trim() === "";

  let list: ReactNode;
  if (query.data === undefined) {
    list = query.error ? <ErrorBanner error={query.error} onRetry={query.reload} /> : <Skeleton count={5} />;
  } else if (nothingAtAll) {
    list = (
      <div className="panel">
        <EmptyState title={LIBRARY_TEXTS.empty} mood="study" actions={actions}>
          {LIBRARY_TEXTS.emptyText}
        </EmptyState>
      </div>
    );
  } else if (items.length === 0) {
    list = <p className="faint library-nothing">{LIBRARY_TEXTS.nothing}</p>;
  } else {
    list = (
      // Only the rows near the screen are drawn, so a library of thousands opens as fast as a short one.
      <div className="group library-list" role="list">
        <VirtualRows
          count={items.length}
          estimateSize={LIBRARY_ROW_HEIGHT}
          rowKey={(i) => items[i]!.key}
          renderRow={(i, place) => {
            const item = items[i]!;
            const courseOf = item.material?.courseId ?? item.note?.courseId ?? null;
            const id = item.note?.id ?? item.material!.id;
            const type = item.note ? "note" : "material";
            return (
              <LibraryRow
                {...place}
                item={item}
                course={courseOf === null ? undefined : courseById.get(courseOf)}
                showCourse={!embedded}
                selected={selected !== null && selected.type === type && selected.id === id}
                onSelect={select}
              />
            );
          }}
        />
      </div>
    );
  }

  const deselect = () => setSelected(null);
  const pane = selectedMaterial ? (
    <MaterialViewer key={`m${selectedMaterial.id}`} material={selectedMaterial} onDeleted={deselect} />
  ) : selectedNote ? (
    <OpenNote key={`n${selectedNote.id}`} id={selectedNote.id} onDeleted={deselect} />
  ) : (
    <EmptyState title={LIBRARY_TEXTS.selectTitle} compact>
      {LIBRARY_TEXTS.selectText}
    </EmptyState>
  );

  const body = (
    <div className={cls("library", nothingAtAll && "library-empty")}>
      <div className="library-side stack gap-12">
        <div className="library-toolbar stack gap-8">
          <div className="library-search">
            <Search size={14} aria-hidden />
            <Input type="search" aria-label="Search" placeholder={LIBRARY_TEXTS.search} value={search} onChange={(e) => setSearch(e.target.value)} />
          </div>
          <div className="hstack gap-4 library-chips">
            {LIBRARY_CHIPS.map((c) => (
              <FilterChip key={c.value} active={chip === c.value} onClick={() => setChip(c.value)}>
                {c.label}
              </FilterChip>
            ))}
            {!embedded && (
              <Select
                aria-label="Course"
                className="library-course"
                value={filterCourse ?? ""}
                onChange={(e) => setCourseFilter(e.target.value ? Number(e.target.value) : null)}
              >
                <option value="">All courses</option>
                {courses.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.code || c.name}
                  </option>
                ))}
              </Select>
            )}
          </div>
        </div>
        {list}
      </div>
      {!nothingAtAll && <div className="library-pane panel panel-pad">{pane}</div>}
    </div>
  );

  const dialog = (
    <AddLinkDialog
      open={linking}
      onClose={() => setLinking(false)}
      courseId={filterCourse}
      onAdded={(id) => setSelected({ type: "material", id })}
    />
  );

  if (embedded) {
    return (
      <div className="stack gap-12 library-embedded">
        {!nothingAtAll && <div className="hstack gap-8 library-actions">{actions}</div>}
        {body}
        {dialog}
      </div>
    );
  }
  return (
    <>
      <PageHeader title={LIBRARY_TEXTS.title} subtitle={LIBRARY_TEXTS.subtitle} actions={actions} />
      <div className="page-body">{body}</div>
      {dialog}
    </>
  );
}
