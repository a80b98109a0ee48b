import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { checkLayers } from "./check-layers.mjs";

/** A source tree from {path: text}. */
function tree(files) {
  const root = mkdtempSync(join(tmpdir(), "layers-"));
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  return root;
}

test("names every import that breaks the order, and none that keeps it", () => {
  const root = tree({
    "lib/dates.ts": `import { Button } from "../ui/controls";`,
    "ui/controls.tsx": `import { useApp } from "../context";\nimport { cls } from "./cls";\nimport "../styles/kit.css";`,
    "ui/cls.ts": `export const cls = 1;`,
    "styles/kit.css": ``,
    "data/db.ts": `import { invoke } from "../platform";\nexport { isDesktopShell } from "../platform";\nimport "../../native/migrations/0001_init.sql?raw";`,
    "data/queries.ts": `import { invoke } from "../platform/shell/commands";\nconst page = () => import("../app/pages");`,
    "data/queries.test.ts": `import { fakeAdapter } from "../test/fakeAdapter";\nimport Courses from "../features/courses/CoursesPage";`,
    "platform/index.ts": `export * from "./shell/commands";`,
    "platform/shell/commands.ts": `export const invoke = 1;`,
    "context/index.ts": `export * from "../data/db";`,
    "shared/editors/Editor.tsx": `export * from "../../context";\nimport { Row } from "../grading/Row";`,
    "shared/grading/Row.tsx": `import CoursesPage from "../../features/courses/CoursesPage";`,
    "features/courses/CoursesPage.tsx": `import { Editor } from "../../shared/editors/Editor";\nimport { GradesPage } from "../grades/GradesPage";\nimport "./courses.css";`,
    "features/grades/GradesPage.tsx": `import { list } from "../courses/courseList";`,
    "app/pages.tsx": `const Courses = lazy(() => import("../features/courses/CoursesPage"));`,
    "main.tsx": `import { boot } from "./app/boot";`,
    "test/testApp.tsx": `import { AppProviders } from "../app/App";`,
    "widgets/Thing.tsx": `export const Thing = 1;`,
  });
  try {
    assert.deepEqual(checkLayers(root).sort(), [
      "data/queries.test.ts: imports ../features/courses/CoursesPage from the features layer, above its own (data)",
      "data/queries.ts: imports ../app/pages from the app layer, above its own (data)",
      "data/queries.ts: imports ../platform/shell/commands: reach platform through its index module",
      "features/courses/CoursesPage.tsx: imports ../grades/GradesPage: the courses feature imports the grades feature",
      "features/grades/GradesPage.tsx: imports ../courses/courseList: the grades feature imports the courses feature",
      "lib/dates.ts: imports ../ui/controls from the ui layer, above its own (lib)",
      "shared/grading/Row.tsx: imports ../../features/courses/CoursesPage from the features layer, above its own (shared)",
      "ui/controls.tsx: imports ../context from the context layer, above its own (ui)",
      "widgets/Thing.tsx: its folder is in no layer; add it to LAYERS in scripts/check-layers.mjs",
    ]);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test("a leaf imports nothing of the application below it either", () => {
  const root = tree({ "ui/Empty.tsx": `import { todayString } from "../lib/dates";`, "lib/dates.ts": `` });
  try {
    assert.deepEqual(checkLayers(root), [
      "ui/Empty.tsx: imports ../lib/dates, but ui is a leaf and imports nothing of the application",
    ]);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
