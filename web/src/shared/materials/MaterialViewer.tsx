// One material: its description (saved as it is typed), how to open it, and a preview where the
// edition can show one.
import { ExternalLink, FolderOpen, Trash2 } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { useCourses, useFeatures } from "../../context";
import { errorMessage, restoreDeleted, useAutosave } from "../../data";
import { deleteMaterial, updateMaterial, type Material } from "../../data/entities";
import { assetUrl, native } from "../../platform";
import { Button, Field, Input, Select, formatBytes, useToast } from "../../ui";

export const TEXT_PREVIEW_CHARS = 20_000;
export const NO_PREVIEW = "Preview isn’t available for this file type — open it in its default app.";

type Preview =
  | { type: "frame" | "image"; url: string }
  | { type: "text"; text: string }
  | { type: "none" }
  | { type: "unavailable"; reason: string }
  | null;

/** The frame of a PDF: the window's height less 360 px, at least 420 px. */
export function pdfFrameHeight(windowHeight: number): number {
  return Math.max(420, windowHeight - 360);
}

function usePreview(material: Material, files: boolean): Preview {
  const [preview, setPreview] = useState<Preview>(null);
  const path = material.filePath;
  const kind = material.kind;
  useEffect(() => {
    setPreview(null);
    if (!files || !path || kind === "link") return;
    let live = true;
    const show = (p: Preview) => live && setPreview(p);
    // A file this edition cannot reach (one added on the desktop, seen in the browser; a download
    // while offline) says why where its preview would be, rather than leaving an empty space.
    const unavailable = (e: unknown) => show({ type: "unavailable", reason: errorMessage(e) });
    if (kind === "pdf" || kind === "image") {
      assetUrl(path).then((url) => show({ type: kind === "pdf" ? "frame" : "image", url }), unavailable);
    } else if (kind === "text") {
      native.materialReadText(path).then((text) => show({ type: "text", text: String(text).slice(0, TEXT_PREVIEW_CHARS) }), unavailable);
    } else {
      show({ type: "none" });
    }
    return () => {
      live = false;
    };
  }, [files, path, kind]);
  return preview;
}

function PreviewPane({ preview, title }: { preview: Preview; title: string }) {
  const [height, setHeight] = useState(() => (typeof window === "undefined" ? 800 : window.innerHeight));
  useEffect(() => {
    const onResize = () => setHeight(window.innerHeight);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  if (!preview) return null;
  switch (preview.type) {
    case "frame":
      return <iframe className="material-frame" title={title} src={preview.url} style={{ height: pdfFrameHeight(height) }} />;
    case "image":
      return <img className="material-image" alt={title} src={preview.url} />;
    case "text":
      return <pre className="material-text selectable">{preview.text}</pre>;
    case "unavailable":
      return (
        <p className="faint material-unavailable" role="status">
          {preview.reason}
        </p>
      );
    default:
      return <p className="faint">{NO_PREVIEW}</p>;
  }
}

interface Described {
  title: string;
  topic: string;
  tags: string;
}

/** Key the viewer by the material's id: each material starts from its stored description. */
export function MaterialViewer({ material, onDeleted }: { material: Material; onDeleted: () => void }) {
  const { courses } = useCourses();
  const features = useFeatures();
  const toast = useToast();
  const ids = { course: useId(), topic: useId(), tags: useId() };
  const [fields, setFields] = useState<Described>({ title: material.title, topic: material.topic, tags: material.tags });
  const autosave = useAutosave(
    fields,
    (f) =>
      updateMaterial(material.id, {
        // A blank title keeps the one it had.
        title: f.title.trim() || undefined,
        topic: f.topic,
        tags: f.tags,
      }),
    { baselineKey: material.id },
  );
  const preview = usePreview(material, features.files);
  const set = (key: keyof Described) => (e: { target: { value: string } }) => setFields((f) => ({ ...f, [key]: e.target.value }));
  const flush = () => void autosave.flush();
  const failed = (e: unknown) => toast.show(errorMessage(e), { tone: "error" });

  const setCourse = (value: string) => void updateMaterial(material.id, { courseId: value ? Number(value) : null }).catch(failed);

  const remove = async () => {
    const title = material.title;
    try {
      await deleteMaterial(material);
    } catch (e) {
      failed(e);
      return;
    }
    onDeleted();
    toast.show(`Moved “${title}” to Recently deleted`, {
      action: { label: "Undo", run: () => void restoreDeleted("materials", material.id, `Restored “${title}”`).catch(failed) },
    });
  };

  const path = material.filePath;
  return (
    <div className="material-viewer stack gap-12">
      <input className="material-title" dir="auto" aria-label="Title" value={fields.title} onChange={set("title")} onBlur={flush} />
      <div className="material-fields">
        <Field label="Course" htmlFor={ids.course}>
          <Select id={ids.course} value={material.courseId ?? ""} onChange={(e) => setCourse(e.target.value)}>
            <option value="">No course</option>
            {courses.map((c) => (
              <option key={c.id} value={c.id}>
                {c.code || c.name}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Topic" htmlFor={ids.topic}>
          <Input id={ids.topic} placeholder="e.g. Week 4 — Membranes" value={fields.topic} onChange={set("topic")} onBlur={flush} />
        </Field>
        <Field label="Tags" htmlFor={ids.tags} hint="Comma separated">
          <Input id={ids.tags} placeholder="midterm, lecture" value={fields.tags} onChange={set("tags")} onBlur={flush} />
        </Field>
      </div>
      <div className="hstack gap-8 material-actions">
        {material.kind === "link" && material.url ? (
          <Button icon={<ExternalLink size={14} />} onClick={() => void native.openUrl(material.url!).catch(failed)}>
            Open link
          </Button>
        ) : path ? (
          <>
            <Button icon={<ExternalLink size={14} />} onClick={() => void native.openPath(path).catch(failed)}>
              {features.desktop ? "Open in default app" : "Open"}
            </Button>
            {features.desktop && (
              <Button icon={<FolderOpen size={14} />} onClick={() => void native.openPath(path, true).catch(failed)}>
                Show in file manager
              </Button>
            )}
          </>
        ) : null}
        <span className="faint grow material-file">
          {[material.originalName, formatBytes(material.sizeBytes)].filter(Boolean).join(" · ")}
        </span>
        <Button variant="quiet-danger" size="sm" icon={<Trash2 size={14} />} onClick={() => void remove()}>
          Delete
        </Button>
      </div>
      {autosave.state === "error" && (
        <p className="save-status bad" role="status">{`Couldn’t save: ${autosave.error ?? "unknown error"}`}</p>
      )}
      <PreviewPane preview={preview} title={material.title} />
    </div>
  );
}
