// The study assistant: make study material from the student's own sources, take quizzes and keep the
// saved guides. A running quiz takes the place of the tabs until it is quit or done.
import { useState } from "react";
import { PageHeader, Tabs } from "../../ui";
import type { QuizSummary } from "../../data/entities";
import { CreatePanel } from "./CreatePanel";
import { GuideList } from "./GuideList";
import { QuizList } from "./QuizList";
import { QuizRunner } from "./QuizRunner";
import "./assistant.css";

export type AssistantTab = "create" | "quizzes" | "guides";

const TABS: { value: AssistantTab; label: string }[] = [
  { value: "create", label: "Create" },
  { value: "quizzes", label: "Quizzes" },
  { value: "guides", label: "Study guides" },
];

export function AssistantPage({ initialTab = "create" }: { initialTab?: AssistantTab }) {
  const [tab, setTab] = useState<AssistantTab>(initialTab);
  const [running, setRunning] = useState<QuizSummary | null>(null);

  return (
    <>
      <PageHeader title="Study assistant" subtitle="Turn your own notes and readings into study guides, flashcards and practice quizzes" />
      <div className="page-body assistant-page">
        {running ? (
          <QuizRunner
            quiz={running}
            onClose={() => {
              setRunning(null);
              setTab("quizzes");
            }}
          />
        ) : (
          <>
            <Tabs value={tab} onChange={setTab} tabs={TABS} />
            {tab === "create" && <CreatePanel onSaved={setTab} />}
            {tab === "quizzes" && <QuizList onStart={setRunning} />}
            {tab === "guides" && <GuideList />}
          </>
        )}
      </div>
    </>
  );
}

export default AssistantPage;
