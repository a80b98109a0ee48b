// Small data sets that several tests share.
import { insertAssignment, insertCourse, listCategories } from "../data/entities";
import type { MemoryDatabase } from "../data/memoryDatabase";

/**
 * The worked example of the grade calculator: BIOL 186 with Labs 20 %, Midterm 30 % and Final 50 %,
 * the two labs marked 8 and 9 out of 10, and a target of 80 %. Its current grade is 85 %.
 */
export async function workedGradeExample(db: MemoryDatabase): Promise<number> {
  const id = await insertCourse({ code: "BIOL 186", name: "Cell Biology", term: "", instructor: "", credits: 3, color: "#1F7A89" }, [
    { name: "Labs", weight: 20, dropLowest: 0 },
    { name: "Midterm", weight: 30, dropLowest: 0 },
    { name: "Final", weight: 50, dropLowest: 0 },
  ]);
  const [labs, midterm, final] = await listCategories(id);
  await insertAssignment({ title: "Lab 1", courseId: id, categoryId: labs!.id, pointsPossible: 10 });
  await insertAssignment({ title: "Lab 2", courseId: id, categoryId: labs!.id, pointsPossible: 10 });
  await insertAssignment({ title: "Midterm", courseId: id, categoryId: midterm!.id, pointsPossible: 100 });
  await insertAssignment({ title: "Final", courseId: id, categoryId: final!.id, pointsPossible: 100 });
  await db.execute("UPDATE assignments SET points_earned = 8, status = 'done' WHERE title = 'Lab 1'");
  await db.execute("UPDATE assignments SET points_earned = 9, status = 'done' WHERE title = 'Lab 2'");
  await db.execute("UPDATE courses SET target_grade = 80");
  return id;
}
