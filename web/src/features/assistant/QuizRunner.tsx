// Taking a quiz: one question at a time, locked once answered, then the score is recorded.
import { Check, X } from "lucide-react";
import { useState } from "react";
import { errorMessage, useQuery } from "../../data";
import { listQuizQuestions, recordAttempt, type QuizSummary } from "../../data/entities";
import { choiceLetter, resultLine, resultMood, resultVerdict, scoreAnswers } from "../../engines/assistant";
import { Button, EmptyState, ErrorBanner, Skeleton, cls, useToast } from "../../ui";

export function QuizRunner({ quiz, onClose }: { quiz: QuizSummary; onClose: () => void }) {
  const toast = useToast();
  const questions = useQuery(["quiz_questions"], () => listQuizQuestions(quiz.id), [quiz.id]);
  const [answers, setAnswers] = useState<(number | null)[]>([]);
  const [index, setIndex] = useState(0);
  const [finished, setFinished] = useState<{ score: number; total: number } | null>(null);

  const list = questions.data;
  const current = list?.[index];
  const chosen = answers[index] ?? null;

  if (questions.error && !list) return <ErrorBanner error={questions.error} onRetry={questions.reload} />;
  if (!list) return <Skeleton />;

  const total = list.length;
  const answered = answers.filter((a) => a !== null && a !== undefined).length;

  const finish = async () => {
    const chosenList = list.map((_, i) => answers[i] ?? null);
    const score = scoreAnswers(
      chosenList,
      list.map((q) => q.answerIndex),
    );
    try {
      await recordAttempt(quiz, chosenList, score, total);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
    setFinished({ score, total });
  };

  if (finished) {
    return (
      <div className="quiz-result">
        <EmptyState
          title={resultLine(finished.score, finished.total)}
          mood={resultMood(finished.score, finished.total)}
          actions={
            <Button variant="primary" onClick={onClose}>
              Done
            </Button>
          }
        >
          {resultVerdict(finished.score, finished.total)}
        </EmptyState>
      </div>
    );
  }

  return (
    <div className="quiz-runner stack gap-12">
      <div className="row quiz-progress-row">
        <Button size="sm" variant="ghost" onClick={onClose}>
          Quit
        </Button>
        <div className="quiz-progress grow" role="progressbar" aria-label="Progress" aria-valuemin={0} aria-valuemax={total} aria-valuenow={answered}>
          <span style={{ width: `${total ? (answered / total) * 100 : 0}%` }} />
        </div>
        <span className="muted assistant-small">{`${index + 1} / ${total}`}</span>
      </div>
      {current && (
        <div className="quiz-question panel panel-pad stack gap-12">
          {current.topic.trim() && <span className="chip quiz-topic">{current.topic}</span>}
          <h2 className="quiz-prompt">{current.prompt}</h2>
          <div className="stack gap-8" role="group" aria-label="Choices">
            {current.choices.map((choice, i) => {
              const right = chosen !== null && i === current.answerIndex;
              const wrong = chosen === i && i !== current.answerIndex;
              return (
                <button
                  key={i}
                  type="button"
                  className={cls("quiz-choice", right && "right", wrong && "wrong")}
                  disabled={chosen !== null}
                  aria-pressed={chosen === i}
                  onClick={() => setAnswers((a) => Object.assign([...a], { [index]: i }))}
                >
                  <span className="quiz-letter">{choiceLetter(i)}</span>
                  <span className="grow">{choice}</span>
                  {right && <Check size={16} aria-label="Correct" />}
                  {wrong && <X size={16} aria-label="Wrong" />}
                </button>
              );
            })}
          </div>
          {chosen !== null && (
            <>
              {current.explanation.trim() && <p className="quiz-explanation">{current.explanation}</p>}
              <div className="row">
                <div className="grow" />
                <Button
                  // It appears once the question is answered and takes the focus, so Enter moves on.
                  autoFocus
                  variant="primary"
                  onClick={() => (index + 1 < total ? setIndex(index + 1) : void finish())}
                >
                  {index + 1 < total ? "Next question" : "See results"}
                </Button>
              </div>
            </>
          )}
        </div>
      )}
    </div>
  );
}
