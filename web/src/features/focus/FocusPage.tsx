// The Focus page: set up or run a session, keep its to-dos, play music, and spend bones in the den.
import { useSettings } from "../../context";
import { levelFor } from "../../engines/focus";
import { plural } from "../../lib/plural";
import { useFocus } from "../../shared/focus";
import { QuoteCard } from "../../shared/quotes/QuoteCard";
import { StreakCard } from "../../shared/streak/StreakCard";
import { PageHeader } from "../../ui";
import { CelebrationDialog } from "./CelebrationDialog";
import { Den } from "./Den";
import { MusicPanel } from "./music/MusicPanel";
import { SetupPanel } from "./SetupPanel";
import { TimerPanel } from "./TimerPanel";
import { TodosPanel } from "./TodosPanel";
import { SetupDraftProvider } from "./setupDraft";
import "./focus.css";

export function FocusPage() {
  const { companion } = useSettings().settings;
  const { focus, stats } = useFocus();
  const level = levelFor(stats?.totalFocusMinutes ?? 0);
  const started = focus !== null && focus.status !== "setup";
  return (
    <SetupDraftProvider>
      <PageHeader title="Focus" subtitle={`${companion.name} is level ${level.level}, ${level.title}. ${plural(stats?.bones ?? 0, "bone", "bones")} saved up.`} />
      <div className="page-body">
        <div className="focus-columns">
          <div className="focus-main">
            {started ? <TimerPanel /> : <SetupPanel />}
            <Den />
          </div>
          <div className="focus-side">
            <StreakCard compact />
            <QuoteCard compact />
            <TodosPanel />
            <MusicPanel />
          </div>
        </div>
      </div>
      <CelebrationDialog />
    </SetupDraftProvider>
  );
}

export default FocusPage;
