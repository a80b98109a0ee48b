// The topics of one exam (or one course): ratings that save at once, removal after a question, and a
// line to add a topic. Shown by the planner's deadlines and by the course page.
import { X } from "lucide-react";
import { useState } from "react";
import { errorMessage } from "../../data";
import { deleteStudyTopic, insertStudyTopic, updateStudyTopic, type StudyTopic } from "../../data/entities";
import { formatMinutes } from "../../lib/dates";
import { topicEstimate } from "../../engines/planner/plannerEngine";
import { cls, IconButton, Input, radioArrows, radioTabStop, useConfirm, useToast } from "../../ui";
import "./study.css";

function Rating({ label, value, onChange }: { label: string; value: number; onChange: (value: number) => void }) {
  const tabIndex = radioTabStop(value - 1);
  return (
    <div className="rating-row hstack gap-6">
      <span className="faint rating-label">{label}</span>
      <div role="radiogroup" aria-label={label} title={`${label}: ${value} of 5`} className="hstack rating">
        {[1, 2, 3, 4, 5].map((n, i) => (
          <button
            key={n}
            type="button"
            role="radio"
            aria-checked={n === value}
            tabIndex={tabIndex(i)}
            onKeyDown={radioArrows(i, 5, (next) => onChange(next + 1))}
            aria-label={`${label} ${n}`}
            className={cls("rating-dot", n <= value && "on")}
            onClick={() => onChange(n)}
          />
        ))}
      </div>
    </div>
  );
}

export function TopicList({ courseId, assignmentId, topics }: { courseId: number | null; assignmentId: number | null; topics: readonly StudyTopic[] }) {
  const toast = useToast();
  const confirm = useConfirm();
  const [name, setName] = useState("");
  if (courseId === null) return null;
  const fail = (e: unknown) => toast.show(errorMessage(e), { tone: "error" });

  const add = async () => {
    const trimmed = name.trim();
    if (trimmed === "") return;
    try {
      await insertStudyTopic({ courseId, assignmentId, name: trimmed });
      setName("");
    } catch (e) {
      fail(e);
    }
  };

  const remove = async (topic: StudyTopic) => {
    const ok = await confirm({
      title: `Remove “${topic.name}”?`,
      message: "Study sessions already linked to it are kept.",
      confirmLabel: "Remove",
      destructive: true,
    });
    if (!ok) return;
    await deleteStudyTopic(topic.id).catch(fail);
  };

  return (
    <div className="topic-list">
      {topics.map((t) => (
        <div key={t.id} className="topic-row hstack gap-12">
          <span className="grow topic-name">{t.name}</span>
          <Rating label="Difficulty" value={t.difficulty} onChange={(v) => void updateStudyTopic(t.id, { difficulty: v }).catch(fail)} />
          <Rating label="Confidence" value={t.confidence} onChange={(v) => void updateStudyTopic(t.id, { confidence: v }).catch(fail)} />
          <span className="faint topic-estimate">{formatMinutes(topicEstimate(t))}</span>
          <IconButton label="Remove topic" size="sm" onClick={() => void remove(t)}>
            <X size={14} />
          </IconButton>
        </div>
      ))}
      <form
        className="topic-row"
        onSubmit={(e) => {
          e.preventDefault();
          void add();
        }}
      >
        <Input aria-label="New topic" placeholder="Add a topic, e.g. “Action potentials”" value={name} onChange={(e) => setName(e.target.value)} />
      </form>
    </div>
  );
}
