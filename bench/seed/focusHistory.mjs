// A long focus history for the page figures: finished focus sessions spread over the past year and
// a bones ledger with earnings and a few purchases, written through the app's own SQL command.

/**
 * `sessions` finished sessions (25 to 95 focused minutes, one every ~8 hours back from now) and
 * `rewards` ledger rows tied to them, every tenth a spend so the balance stays realistic.
 */
export async function seedFocusHistory(s, { sessions = 1000, rewards = 3000 } = {}) {
  await s.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${sessions})
     INSERT INTO focus_sessions (title, mode, status, focused_ms, blocks_done, bones_earned, started_at, ended_at)
     SELECT 'Focus block ' || i, 'pomodoro25', 'finished', (25 + (i * 7) % 71) * 60000, 1 + i % 3, 3 + i % 9,
            strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i * 8) || ' hours', '-90 minutes'),
            strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i * 8) || ' hours')
     FROM n`,
  );
  await s.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rewards})
     INSERT INTO rewards (at, amount, reason, focus_id)
     SELECT strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || (i * 160) || ' minutes'),
            CASE WHEN i % 10 = 0 THEN -15 ELSE 1 + i % 7 END,
            CASE WHEN i % 10 = 0 THEN 'Bought Bow tie' ELSE (10 + i % 80) || ' focused minutes' END,
            (SELECT id FROM focus_sessions WHERE id = 1 + (i - 1) % ${sessions})
     FROM n`,
  );
}
