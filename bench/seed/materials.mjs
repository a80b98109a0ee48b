// Seeds for the Materials page figures, written through the core's own commands: a library of
// materials of every kind spread over a few courses, notes with bodies, and a folder of files to
// import.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const KINDS = ["pdf", "document", "slides", "image", "text", "link", "other"];

/** `materials` materials and `notes` notes, over four courses and none, dated a minute apart. */
export async function seedLibrary(s, { materials = 2000, notes = 1000 } = {}) {
  for (let c = 1; c <= 4; c++) await s.sql("INSERT INTO courses (code, name) VALUES (?1, ?2)", [`BIO ${100 + c}`, `Biology ${c}`]);
  const kinds = `'${KINDS.join("','")}'`;
  await s.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${materials})
     INSERT INTO materials (course_id, title, kind, topic, tags, file_path, original_name, url, size_bytes, created_at)
     SELECT CASE i % 5 WHEN 0 THEN NULL ELSE i % 5 END, 'Material ' || i,
            json_extract(json_array(${kinds}), '$[' || (i % 7) || ']'), 'Week ' || (i % 12), 'lecture, week ' || (i % 12),
            CASE WHEN i % 7 = 5 THEN NULL ELSE '/nowhere/material-' || i END, 'material-' || i || '.bin',
            CASE WHEN i % 7 = 5 THEN 'https://example.com/' || i END, 1000 + i,
            strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || i || ' minutes')
     FROM n`,
  );
  await s.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${notes})
     INSERT INTO notes (course_id, title, body, updated_at)
     SELECT CASE i % 5 WHEN 0 THEN NULL ELSE i % 5 END, 'Note ' || i, '# Lecture ' || i || char(10) || '- a point' || char(10) || '- another',
            strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || (i * 2 + 1) || ' minutes')
     FROM n`,
  );
  return materials + notes;
}

/** A folder of `count` files of `bytes` bytes each; `remove` deletes it. */
export function fileFolder(count, bytes) {
  const dir = mkdtempSync(join(tmpdir(), "quillbee-import-"));
  const block = Buffer.alloc(bytes, 0x61);
  const paths = [];
  for (let i = 0; i < count; i++) {
    const path = join(dir, `lecture ${i + 1}.pdf`);
    writeFileSync(path, block);
    paths.push(path);
  }
  return { dir, paths, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
