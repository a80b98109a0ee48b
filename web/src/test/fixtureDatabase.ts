// An in-memory database installed as the data layer's for each test of a file, holding a fixture
// of SQL the file writes out.
import { afterEach, beforeEach } from "vitest";
import { setDatabase } from "../data/db";
import { createMemoryDatabase, type MemoryDatabase } from "../data/memoryDatabase";

/**
 * Registers the hooks: before each test a fresh database with `fixture()` run in it, closed after.
 * The fixture is read when the first test starts, so a file may declare it below the call. Answers
 * the database of the running test.
 */
export function withFixtureDatabase(fixture: () => string): () => MemoryDatabase {
  let db: MemoryDatabase | undefined;
  beforeEach(async () => {
    db = await createMemoryDatabase();
    setDatabase(db);
    db.raw.exec(fixture());
  });
  afterEach(() => db?.close());
  return () => {
    if (!db) throw new Error("the fixture database exists only while a test runs");
    return db;
  };
}
