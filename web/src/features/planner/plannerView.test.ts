import { describe, expect, it } from "vitest";
import { dateFormats } from "../../lib/dates";
import type { StudySession } from "../../data/entities";
import { assignmentEstimate, dayLoad, dueLabel, plannedTotal, plannerSubtitle, progressLine, proposalTexts, weekTitle } from "./plannerView";

const TODAY = "2026-10-14";
const s = (extra: Partial<StudySession>) => ({ status: "planned", plannedMinutes: 50, actualMinutes: null, assignmentId: 1, ...extra }) as StudySession;
const topic = (estimatedMinutes: number) => ({ id: 1, courseId: 1, assignmentId: 1, name: "t", difficulty: 3, confidence: 3, estimatedMinutes });

describe("planner page figures", () => {
  it("counts done sessions by their study, skipped ones not at all", () => {
    expect(plannedTotal([s({}), s({ status: "done", actualMinutes: 20 }), s({ status: "skipped" }), s({ plannedMinutes: null })])).toBe(70);
  });

  it.each([
    [90, 150, "1.5h / 2.5h"],
    [0, 120, "2.0h"],
    [45, 0, "0.8h"],
    [0, 0, ""],
  ])("a day with %i planned of %i available reads “%s”", (planned, available, text) => {
    expect(dayLoad(planned, available)).toBe(text);
  });

  it("writes the week, the subtitle and the due dates", () => {
    expect(weekTitle("2026-10-12", "2026-10-12")).toBe("This week");
    expect(weekTitle("2026-10-19", "2026-10-12")).toBe(`Week of ${dateFormats.short("2026-10-19")}`);
    expect(plannerSubtitle([120, 150, 150, 150, 150, 120, 120])).toBe("Available 16 h a week. Plans are suggestions — move or change anything.");
    expect(dueLabel("2026-10-15", TODAY)).toBe(`Tomorrow, ${dateFormats.short("2026-10-15")}`);
    expect(dueLabel("2026-11-20", TODAY)).toBe(dateFormats.short("2026-11-20"));
  });

  it("estimates from topics first, then the assignment, then its kind", () => {
    expect(assignmentEstimate({ id: 1, kind: "exam", estimatedMinutes: 100 }, [topic(60), topic(30)])).toBe(90);
    expect(assignmentEstimate({ id: 1, kind: "exam", estimatedMinutes: 100 }, [])).toBe(100);
    expect(assignmentEstimate({ id: 1, kind: "exam", estimatedMinutes: null }, [])).toBe(240);
    expect(assignmentEstimate({ id: 1, kind: "quiz", estimatedMinutes: null }, [])).toBe(90);
    expect(progressLine({ id: 1, kind: "project", estimatedMinutes: null }, [], { studiedMinutes: 40, plannedMinutes: 50 })).toBe(
      "40 min studied, 50 min planned of ~1 h 30 min",
    );
    // an assignment no session has touched yet
    expect(progressLine({ id: 1, kind: "exam", estimatedMinutes: null }, [], undefined)).toBe("0 min studied, 0 min planned of ~4 h");
  });
});

describe("the proposal's counted texts", () => {
  it.each([
    [1, ["1 session, 50 min in total. Untick anything you don’t want.", "Add 1 session", " Replace 1 earlier suggested session", "Planned 1 study session", "Added 1 study session"]],
    [3, ["3 sessions, 50 min in total. Untick anything you don’t want.", "Add 3 sessions", " Replace 3 earlier suggested sessions", "Planned 3 study sessions", "Added 3 study sessions"]],
  ])("%i block(s)", (n, texts) => {
    const t = proposalTexts;
    expect([t.description(n, 50), t.add(n), t.replace(n), t.activity(n), t.added(n)]).toEqual(texts);
  });
});
