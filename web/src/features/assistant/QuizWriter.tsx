// "Write a quiz": a hand-made quiz, question by question. Only questions that can be asked are saved.
import { Plus } from "lucide-react";
import { useState } from "react";
import { useCourses } from "../../context";
import { courseLabel, errorMessage } from "../../data";
import { insertQuiz } from "../../data/entities";
import { blankQuestion, choiceLetter, normaliseWritten, saveLabel, type WrittenQuestion } from "../../engines/assistant";
import { Button, Field, Input, Modal, Select, Textarea, useToast } from "../../ui";

export function QuizWriter({ open, onClose, onSaved }: { open: boolean; onClose: () => void; onSaved?: (id: number) => void }) {
  const { courses } = useCourses();
  const toast = useToast();
  const [title, setTitle] = useState("");
  const [courseId, setCourseId] = useState<number | null>(null);
  const [questions, setQuestions] = useState<WrittenQuestion[]>(() => [blankQuestion()]);
  const [busy, setBusy] = useState(false);

  const counted = normaliseWritten(questions);
  const change = (i: number, patch: Partial<WrittenQuestion>) =>
    setQuestions((list) => list.map((q, at) => (at === i ? { ...q, ...patch } : q)));

  const close = () => {
    setTitle("");
    setCourseId(null);
    setQuestions([blankQuestion()]);
    onClose();
  };

  const save = async () => {
    setBusy(true);
    try {
      const id = await insertQuiz(courseId, title, counted, "manual");
      close();
      onSaved?.(id);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setBusy(false);
    }
  };

  const live = courses.filter((c) => !c.archived);
  return (
    <Modal
      open={open}
      onClose={close}
      title="Write a quiz"
      size="wide"
      footer={
        <>
          <Button onClick={close}>Cancel</Button>
          <Button variant="primary" busy={busy} disabled={title.trim() === "" || counted.length === 0} onClick={() => void save()}>
            {saveLabel(counted.length)}
          </Button>
        </>
      }
    >
      <div className="stack gap-12 quiz-writer">
        <div className="row gap-12">
          <div className="grow">
            <Field label="Title" htmlFor="quiz-writer-title">
              <Input id="quiz-writer-title" value={title} onChange={(e) => setTitle(e.target.value)} />
            </Field>
          </div>
          <Field label="Course" htmlFor="quiz-writer-course">
            <Select
              id="quiz-writer-course"
              value={courseId === null ? "" : String(courseId)}
              onChange={(e) => setCourseId(e.target.value === "" ? null : Number(e.target.value))}
            >
              <option value="">None</option>
              {live.map((c) => (
                <option key={c.id} value={c.id}>
                  {courseLabel(c)}
                </option>
              ))}
            </Select>
          </Field>
        </div>
        {questions.map((q, i) => (
          <fieldset key={i} className="quiz-writer-question stack gap-8">
            <legend className="assistant-sr-only">{`Question ${i + 1}`}</legend>
            <div className="row gap-12">
              <Input className="grow" aria-label={`Question ${i + 1}`} placeholder={`Question ${i + 1}`} value={q.prompt} onChange={(e) => change(i, { prompt: e.target.value })} />
              <Input aria-label="Topic" placeholder="Topic" value={q.topic} onChange={(e) => change(i, { topic: e.target.value })} style={{ width: 180 }} />
            </div>
            {q.choices.map((choice, c) => (
              <div key={c} className="row gap-8 quiz-writer-choice">
                <input
                  type="radio"
                  name={`quiz-writer-correct-${i}`}
                  aria-label={`Correct answer: choice ${choiceLetter(c)} of question ${i + 1}`}
                  title="Correct answer"
                  checked={q.correct === c}
                  onChange={() => change(i, { correct: c })}
                />
                <Input
                  className="grow"
                  aria-label={`Choice ${choiceLetter(c)} of question ${i + 1}`}
                  placeholder={`Choice ${choiceLetter(c)}`}
                  value={choice}
                  onChange={(e) => change(i, { choices: q.choices.map((old, at) => (at === c ? e.target.value : old)) })}
                />
              </div>
            ))}
            <Textarea
              aria-label={`Why the answer to question ${i + 1} is correct`}
              placeholder="Why the answer is correct (optional)"
              rows={2}
              value={q.explanation}
              onChange={(e) => change(i, { explanation: e.target.value })}
            />
          </fieldset>
        ))}
        <div>
          <Button size="sm" icon={<Plus size={14} aria-hidden />} onClick={() => setQuestions((list) => [...list, blankQuestion()])}>
            Add question
          </Button>
        </div>
      </div>
    </Modal>
  );
}
