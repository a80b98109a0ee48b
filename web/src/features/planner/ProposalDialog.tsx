// The suggested plan: blocks grouped by day, each with a tick box, and what did not fit.
import { TriangleAlert } from "lucide-react";
import { useEffect, useMemo, useState, type CSSProperties } from "react";
import { useCourses, useSettings } from "../../context";
import { errorMessage } from "../../data";
import { insertPlannedSessions, type Assignment, type PlanningSession, type StudyTopic } from "../../data/entities";
import { earlierSuggestions, proposePlan } from "../../engines/planner/proposal";
import type { PlannedBlock } from "../../engines/planner/plannerEngine";
import { dateFormats, formatMinutes } from "../../lib/dates";
import { Button, EmptyState, Modal, useToast } from "../../ui";
import { proposalDayHeading, proposalTexts } from "./plannerView";

export interface ProposalRequest {
  today: string;
  nowMinutes: number;
  /** The open assignments, read when the plan was asked for. */
  assignments: readonly Assignment[];
  /** The sessions from today − 60 to today + 120, read when the plan was asked for. */
  sessions: readonly PlanningSession[];
}

export interface ProposalDialogProps {
  request: ProposalRequest | null;
  onClose: () => void;
  topics: readonly StudyTopic[];
}

export function ProposalDialog({ request, onClose, topics }: ProposalDialogProps) {
  const { settings } = useSettings();
  const { courseById } = useCourses();
  const toast = useToast();
  const [replace, setReplace] = useState(false);
  const [unticked, setUnticked] = useState<ReadonlySet<number>>(new Set());
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    setReplace(false);
    setUnticked(new Set());
    setSaving(false);
  }, [request]);

  const earlier = useMemo(() => (request ? earlierSuggestions(request.sessions, request.today) : []), [request]);
  const result = useMemo(
    () =>
      request
        ? proposePlan({
            assignments: request.assignments,
            topics,
            sessions: request.sessions,
            availability: settings.planner,
            today: request.today,
            nowMinutes: request.nowMinutes,
            replace: replace && earlier.length > 0,
          })
        : { sessions: [], shortfalls: [] },
    // Computed once per request and per Replace choice: a plan must not change under the student's eyes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [request, replace],
  );

  const blocks = result.sessions;
  const ticked = blocks.filter((_, i) => !unticked.has(i));
  const total = blocks.reduce((n, b) => n + b.minutes, 0);
  const groups = useMemo(() => {
    const byDate = new Map<string, { block: PlannedBlock; index: number }[]>();
    blocks.forEach((block, index) => {
      const list = byDate.get(block.date) ?? [];
      list.push({ block, index });
      byDate.set(block.date, list);
    });
    return [...byDate.entries()];
  }, [blocks]);

  const toggle = (index: number) =>
    setUnticked((set) => {
      const next = new Set(set);
      if (next.has(index)) next.delete(index);
      else next.add(index);
      return next;
    });

  const add = async () => {
    if (ticked.length === 0 || saving) return;
    setSaving(true);
    try {
      await insertPlannedSessions(
        ticked.map((b) => ({
          title: b.title,
          courseId: b.courseId,
          topicId: b.topicId,
          assignmentId: b.assignmentId,
          plannedDate: b.date,
          plannedStart: b.start,
          plannedMinutes: b.minutes,
          source: "planner" as const,
        })),
        proposalTexts.activity(ticked.length),
        replace ? earlier.map((s) => s.id) : [],
      );
      toast.show(proposalTexts.added(ticked.length));
      setUnticked(new Set());
      onClose();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setSaving(false);
    }
  };

  const shortfalls =
    result.shortfalls.length > 0 ? (
      <div className="banner warn proposal-shortfalls" role="alert">
        <TriangleAlert size={16} aria-hidden />
        <div className="grow stack gap-4">
          <strong>Not everything fits before its deadline.</strong>
          {result.shortfalls.map((s) => (
            <span key={s.key}>{`${s.title}: about ${formatMinutes(s.minutesUnscheduled)} short before ${dateFormats.short(s.dueDate)}`}</span>
          ))}
          <span>Add availability, lower an estimate, or start earlier on another day.</span>
        </div>
      </div>
    ) : null;

  const replaceBox =
    earlier.length > 0 ? (
      <label className="check-row proposal-replace">
        <input
          type="checkbox"
          checked={replace}
          onChange={(e) => {
            setReplace(e.target.checked);
            setUnticked(new Set());
          }}
        />
        {proposalTexts.replace(earlier.length)}
      </label>
    ) : null;

  return (
    <Modal
      open={request !== null}
      onClose={onClose}
      size="wide"
      title="Suggested plan"
      description={blocks.length > 0 ? proposalTexts.description(blocks.length, total) : undefined}
      footer={
        blocks.length === 0 ? (
          <>
            {replaceBox}
            <span className="spacer" />
            <Button onClick={onClose}>Close</Button>
          </>
        ) : (
          <>
            {replaceBox}
            <span className="spacer" />
            <Button onClick={onClose}>Cancel</Button>
            <Button variant="primary" disabled={ticked.length === 0} busy={saving} onClick={() => void add()}>
              {proposalTexts.add(ticked.length)}
            </Button>
          </>
        )
      }
    >
      <div className="stack gap-12">
        {shortfalls}
        {blocks.length === 0 ? (
          <EmptyState title="Nothing to plan right now" mood="rest" compact>
            {result.shortfalls.length > 0
              ? "There’s no available time left before these deadlines."
              : "Either everything is already planned, or there are no upcoming deadlines with work left. Add exams or time estimates to get suggestions."}
          </EmptyState>
        ) : (
          groups.map(([date, list]) => (
            <section key={date} className="proposal-day">
              <h3 className="proposal-day-head">{proposalDayHeading(date, request!.today)}</h3>
              {list.map(({ block, index }) => (
                <label key={index} className="proposal-block hstack gap-8">
                  <input type="checkbox" checked={!unticked.has(index)} onChange={() => toggle(index)} />
                  <span
                    className="proposal-dot"
                    style={{ "--item": (block.courseId !== null ? courseById.get(block.courseId)?.color : undefined) ?? "var(--accent)" } as CSSProperties}
                    aria-hidden
                  />
                  <span className="grow">{block.title}</span>
                  <span className="faint">{`${dateFormats.time(block.start)}, ${formatMinutes(block.minutes)}`}</span>
                </label>
              ))}
            </section>
          ))
        )}
      </div>
    </Modal>
  );
}
