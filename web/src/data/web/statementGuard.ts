// What the page may not send through execute and transaction: statements that change the
// connection, the schema or the transaction state behind the data layer's back. Reads through
// select are not guarded (the settings and status screens read pragmas).

export const STATEMENT_NOT_ALLOWED = "Statement not allowed";

const REFUSED_WORDS = ["pragma", "attach", "detach", "vacuum", "drop", "alter", "create", "begin", "commit", "rollback"];

// Blanks and comments before the first word: a comment in front must not hide the word from the guard.
const LEADING = /^(?:\s+|--[^\n]*(?:\n|$)|\/\*[\s\S]*?(?:\*\/|$))*/;
const WORD = /^[A-Za-z_]+/;

/** The statement's first word in lower case, after blanks and comments ("" when none). */
export function firstWord(sql: string): string {
  const rest = sql.slice(LEADING.exec(sql)?.[0].length ?? 0);
  return WORD.exec(rest)?.[0].toLowerCase() ?? "";
}

/** True when the statement's first word is one the guard refuses (any letter case). */
export function isRefusedStatement(sql: string): boolean {
  return REFUSED_WORDS.includes(firstWord(sql));
}

/** Throws "Statement not allowed" for a refused statement. */
export function guardStatement(sql: string): void {
  if (isRefusedStatement(sql)) throw STATEMENT_NOT_ALLOWED;
}
