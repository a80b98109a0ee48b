// Adds a web link to the library.
import { useEffect, useId, useState } from "react";
import { useCourses } from "../../context";
import { errorMessage } from "../../data";
import { insertMaterial } from "../../data/entities";
import { isWebAddress, linkTitle } from "../../engines/materials/links";
import { Button, Field, Input, Modal, Select, useToast } from "../../ui";

export const LINK_INVALID = "Enter a full address starting with https://";

export function AddLinkDialog({
  open,
  onClose,
  courseId,
  onAdded,
}: {
  open: boolean;
  onClose: () => void;
  /** The course the link starts in: the library's current course. */
  courseId: number | null;
  onAdded?: (id: number) => void;
}) {
  const { courses } = useCourses();
  const toast = useToast();
  const ids = { url: useId(), title: useId(), course: useId(), topic: useId() };
  const [url, setUrl] = useState("");
  const [title, setTitle] = useState("");
  const [course, setCourse] = useState<number | null>(courseId);
  const [topic, setTopic] = useState("");
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    setUrl("");
    setTitle("");
    setTopic("");
    setCourse(courseId);
  }, [open, courseId]);

  const valid = isWebAddress(url);
  const add = async () => {
    if (!valid) return;
    setBusy(true);
    try {
      const address = url.trim();
      const id = await insertMaterial({
        courseId: course,
        title: title.trim() || linkTitle(address),
        kind: "link",
        url: address,
        topic: topic.trim(),
      });
      onAdded?.(id);
      onClose();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal
      open={open}
      onClose={onClose}
      title="Add a link"
      size="narrow"
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" disabled={!valid} busy={busy} onClick={() => void add()}>
            Add link
          </Button>
        </>
      }
    >
      <form
        className="stack gap-12"
        onSubmit={(e) => {
          e.preventDefault();
          void add();
        }}
      >
        <Field label="Web address" htmlFor={ids.url} error={url.trim() !== "" && !valid ? LINK_INVALID : undefined}>
          <Input
            id={ids.url}
            type="url"
            placeholder="https://"
            value={url}
            aria-invalid={url.trim() !== "" && !valid}
            onChange={(e) => setUrl(e.target.value)}
          />
        </Field>
        <Field label="Title" htmlFor={ids.title} hint="Optional">
          <Input id={ids.title} value={title} onChange={(e) => setTitle(e.target.value)} />
        </Field>
        <Field label="Course" htmlFor={ids.course}>
          <Select id={ids.course} value={course ?? ""} onChange={(e) => setCourse(e.target.value ? Number(e.target.value) : null)}>
            <option value="">No course</option>
            {courses.map((c) => (
              <option key={c.id} value={c.id}>
                {c.code || c.name}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Topic" htmlFor={ids.topic}>
          <Input id={ids.topic} value={topic} onChange={(e) => setTopic(e.target.value)} />
        </Field>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
