// The Quizzes tab: every live quiz with its attempts and best score, a way to take it, and the
// hand-written quiz dialog.
import { ListChecks, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { useCourses } from "../../context";
import { courseLabel, errorMessage, restoreDeleted, useQuery } from "../../data";
import { deleteQuiz, listQuizzes, type QuizSummary } from "../../data/entities";
import { attemptsLine } from "../../engines/assistant";
import { plural } from "../../lib/plural";
import { Button, EmptyState, ErrorBanner, IconButton, Skeleton, useToast } from "../../ui";
import { VirtualRows } from "../../ui/VirtualRows";
import { QuizWriter } from "./QuizWriter";

/** A quiz row's height before it is measured: a title over one small line. */
const QUIZ_ROW_HEIGHT = 61;

export const QUIZ_KEYS = ["quizzes", "quiz_questions", "quiz_attempts", "courses"];

export function QuizList({ onStart }: { onStart: (quiz: QuizSummary) => void }) {
  const { courseById } = useCourses();
  const toast = useToast();
  const quizzes = useQuery(QUIZ_KEYS, () => listQuizzes());
  const [writing, setWriting] = useState(false);

  const remove = async (quiz: QuizSummary) => {
    try {
      await deleteQuiz(quiz);
      toast.show(`Moved “${quiz.title}” to Recently deleted`, {
        action: {
          label: "Undo",
          run: () =>
            void restoreDeleted("quizzes", quiz.id, `Restored “${quiz.title}”`).catch((e: unknown) =>
              toast.show(errorMessage(e), { tone: "error" }),
            ),
        },
      });
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };

  const list = quizzes.data;
  return (
    <div className="assistant-tab stack gap-12">
      <div className="row assistant-toolbar">
        <div className="grow" />
        <Button icon={<Plus size={14} aria-hidden />} onClick={() => setWriting(true)}>
          Write a quiz
        </Button>
      </div>
      {quizzes.error && <ErrorBanner error={quizzes.error} onRetry={quizzes.reload} />}
      {!list ? (
        quizzes.loading && <Skeleton />
      ) : list.length === 0 ? (
        <EmptyState title="No quizzes yet">
          Generate practice questions from your material in Create, or write your own. Your answers feed the weak-topic tracking.
        </EmptyState>
      ) : (
        // Only the rows near the screen are drawn: a few hundred quizzes with their icons and buttons
        // took most of a second to build as elements.
        <div className="group" role="list" aria-label="Quizzes">
          <VirtualRows
            count={list.length}
            estimateSize={QUIZ_ROW_HEIGHT}
            rowKey={(i) => list[i]!.id}
            renderRow={(i, rowProps) => {
              const quiz = list[i]!;
              const course = quiz.courseId === null ? undefined : courseById.get(quiz.courseId);
              return (
                <div {...rowProps} role="listitem" className="row quiz-row">
                  <span className="assistant-icon" style={{ color: course?.color }} aria-hidden>
                    <ListChecks size={18} />
                  </span>
                  <div className="grow">
                    <div className="quiz-title">{quiz.title}</div>
                    <div className="muted assistant-small">
                      {[course ? courseLabel(course) : null, plural(quiz.questionCount, "question", "questions"), attemptsLine(quiz.attempts, quiz.bestScore)]
                        .filter(Boolean)
                        .join(" · ")}
                    </div>
                  </div>
                  <Button size="sm" variant="primary" disabled={quiz.questionCount === 0} onClick={() => onStart(quiz)}>
                    {quiz.attempts > 0 ? "Retake" : "Start"}
                  </Button>
                  <IconButton label="Delete quiz" size="sm" onClick={() => void remove(quiz)}>
                    <Trash2 size={14} />
                  </IconButton>
                </div>
              );
            }}
          />
        </div>
      )}
      <QuizWriter open={writing} onClose={() => setWriting(false)} />
    </div>
  );
}
