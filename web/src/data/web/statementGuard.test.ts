import { describe, expect, it } from "vitest";
import { firstWord, guardStatement, isRefusedStatement, STATEMENT_NOT_ALLOWED } from "./statementGuard";

describe("the web statement guard", () => {
  it.each([
    ["PRAGMA user_version", true],
    ["  \n\tpragma foreign_keys = OFF", true],
    ["Attach DATABASE 'x' AS y", true],
    ["detach y", true],
    ["VACUUM", true],
    ["drop table courses", true],
    ["ALTER TABLE courses ADD COLUMN x", true],
    ["create table x (a)", true],
    ["BEGIN", true],
    ["commit", true],
    ["ROLLBACK", true],
    ["/* a note */ PRAGMA writable_schema = 1", true],
    ["-- a note\nDROP TABLE courses", true],
    ["SELECT 1", false],
    ["INSERT INTO courses (name) VALUES ('Drop')", false],
    ["UPDATE courses SET name = 'create'", false],
    ["DELETE FROM settings WHERE key = 'pragma'", false],
    ["pragmatic", false],
    ["SAVEPOINT a", false],
    ["", false],
  ])("%j refused: %s", (sql, refused) => {
    expect(isRefusedStatement(sql)).toBe(refused);
  });

  it("throws the refusal text", () => {
    expect(() => guardStatement("PRAGMA user_version = 9")).toThrow(STATEMENT_NOT_ALLOWED);
    expect(() => guardStatement("SELECT 1")).not.toThrow();
  });

  it.each([
    ["  select 1", "select"],
    ["/* unclosed", ""],
    ["-- only a comment", ""],
    ["/**/--x\n  Insert", "insert"],
  ])("first word of %j is %j", (sql, word) => {
    expect(firstWord(sql)).toBe(word);
  });
});
