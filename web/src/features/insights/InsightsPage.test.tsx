import { afterEach, beforeEach, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { insertAssignment, insertCourse, insertQuiz, logStudySession, recordAttempt } from "../../data/entities";
import { byText, click } from "../../test/render";
import { closeApp, FIXED_TODAY, openDatabase, renderApp, settle } from "../../test/testApp";
import InsightsPage from "./InsightsPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const section = (label: string) => document.querySelector<HTMLElement>(`section[aria-label="${label}"]`)!;
const bars = () => section("Study time per week").querySelectorAll(".bar-slot");
const squares = () => section("Consistency").querySelectorAll("[data-level]");

it("shows the empty texts before anything is logged", async () => {
  await renderApp(db, <InsightsPage />);
  expect(document.querySelector("h1")?.textContent).toBe("Insights");
  expect(section("Study time per week").textContent).toContain("No study logged yet");
  expect(section("By course").textContent).toContain("Appears once you log study time.");
  expect(section("Consistency").textContent).toContain("Each square is a day. They fill in as you study.");
  expect(squares()).toHaveLength(84);
  expect(section("Deadlines in this period").textContent).toContain("No assignments were due in this range.");
  expect(section("Quiz results").textContent).toContain("Take a practice quiz in the study assistant to see your scores over time.");
  expect(section("Topics to revisit").textContent).toContain("Based on quiz answers, once you’ve taken a few.");
  expect(section("Course progress").textContent).toContain("Add courses to track progress.");
});

it("reflects what was logged in both ranges", async () => {
  const bio = await insertCourse({ code: "BIO", name: "Biology", term: "", instructor: "", credits: null, color: "#3E7C4F" }, [{ name: "Labs", weight: 100, dropLowest: 0 }]);
  await logStudySession({ title: "Cells", courseId: bio, plannedDate: FIXED_TODAY, actualMinutes: 90 });
  await logStudySession({ title: "Reading", courseId: null, plannedDate: "2026-08-05", actualMinutes: 30 });
  await insertAssignment({ title: "Lab 1", courseId: bio, dueDate: "2026-10-02", kind: "lab" });
  await db.execute("UPDATE assignments SET status = 'done'");
  await insertAssignment({ title: "Lab 2", courseId: bio, dueDate: "2026-10-09", kind: "lab" });
  const quiz = await insertQuiz(bio, "Cell quiz", [{ prompt: "Q", choices: ["a", "b"], answerIndex: 0, explanation: "", topic: "Cells" }], "manual");
  await recordAttempt({ id: quiz, title: "Cell quiz", courseId: bio }, [null], 0, 0);
  await renderApp(db, <InsightsPage />);

  expect(bars()).toHaveLength(12);
  // The week's short date keeps its words together with a non-breaking space.
  expect(bars()[11]!.getAttribute("aria-label")).toBe("Oct\u00a012: 1 h 30 min");
  expect(section("Study time per week").querySelector(".insights-total")?.textContent).toBe("2 h");
  expect([...section("By course").querySelectorAll(".row-head")].map((r) => r.textContent)).toEqual(["BIO1 h 30 min", "No course30 min"]);
  expect(section("Consistency").textContent).toContain("You studied on 2 of the last 84 days.");
  expect(section("Deadlines in this period").textContent).toContain("1completed1still open50%completion rate");
  expect(section("Quiz results").textContent).toContain("0% on “Cell quiz”. A trend appears after your next quiz.");
  expect(section("Topics to revisit").textContent).toContain("Cells0/10%");
  expect(section("Course progress").textContent).toContain("0% graded—");

  await click(byText(document.body, "4 weeks", "button"));
  await settle();
  expect(bars()).toHaveLength(4);
  expect(squares()).toHaveLength(28);
  expect(section("Study time per week").querySelector(".insights-total")?.textContent).toBe("1 h 30 min");
  expect(section("Consistency").textContent).toContain("You studied on 1 of the last 28 days.");
});

it("counts the deadlines of archived courses and of no course in each range it shows", async () => {
  const old = await insertCourse({ code: "OLD", name: "Old", term: "", instructor: "", credits: null, color: "#3E7C4F" }, []);
  // Due within 4 weeks of today, within 12 but not 4, and long before either.
  await insertAssignment({ title: "Recent", courseId: old, dueDate: "2026-10-05" });
  await insertAssignment({ title: "Earlier", courseId: old, dueDate: "2026-08-20" });
  await insertAssignment({ title: "Errand", courseId: null, dueDate: "2026-08-21" });
  await insertAssignment({ title: "Long ago", courseId: old, dueDate: "2025-01-10" });
  await db.execute("UPDATE assignments SET status = 'done'");
  await db.execute(`UPDATE courses SET archived = 1 WHERE id = ${old}`);
  await renderApp(db, <InsightsPage />);
  expect(section("Deadlines in this period").textContent).toContain("3completed0still open100%completion rate");
  await click(byText(document.body, "4 weeks", "button"));
  await settle();
  expect(section("Deadlines in this period").textContent).toContain("1completed0still open100%completion rate");
  await click(byText(document.body, "12 weeks", "button"));
  await settle();
  expect(section("Deadlines in this period").textContent).toContain("3completed0still open100%completion rate");
});
