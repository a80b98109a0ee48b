// The schema scripts the native core applies to the desktop database; the in-browser database
// applies the same ones. The folder is the one list of them: NNNN_name.sql is migration NNNN, named
// `name`, numbered 1, 2, 3, … without a gap (the native build checks the same rule).

export interface Migration {
  version: number;
  name: string;
  sql: string;
}

const SCRIPTS: Record<string, string> = import.meta.glob("../../../native/migrations/*.sql", {
  query: "?raw",
  import: "default",
  eager: true,
});

/** The migrations in order, from script paths to their text; throws on a misnamed or missing step. */
export function migrationsFromScripts(scripts: Record<string, string>): Migration[] {
  const list = Object.entries(scripts)
    .map(([path, sql]) => {
      const file = path.slice(path.lastIndexOf("/") + 1);
      const match = /^(\d{4})_([a-z0-9_]+)\.sql$/.exec(file);
      if (!match) throw new Error(`Migration ${file} is not named NNNN_name.sql`);
      return { version: Number(match[1]), name: match[2] ?? "", sql };
    })
    .sort((a, b) => a.version - b.version);
  list.forEach((m, i) => {
    if (m.version !== i + 1) throw new Error(`Migration ${m.version} should be number ${i + 1}`);
  });
  if (list.length === 0) throw new Error("No migration scripts");
  return list;
}

export const MIGRATIONS: readonly Migration[] = migrationsFromScripts(SCRIPTS);

export const SCHEMA_VERSION = MIGRATIONS.length;
