#!/usr/bin/env bash
# Applies the migration scripts in order to a fresh in-memory database the way
# the program does (foreign keys on, each script in its own transaction
# together with its user_version) and prints the resulting schema.
# Exits non-zero on the first error.
set -euo pipefail

dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The folder is the list: NNNN_name.sql in file-name order, numbered 1, 2, 3, …
scripts=()
for file in "$dir"/*.sql; do
  name="$(basename "$file" .sql)"
  [[ "$name" =~ ^([0-9]{4})_[a-z0-9_]+$ ]] || { echo "$name.sql is not named NNNN_name.sql" >&2; exit 1; }
  (( 10#${BASH_REMATCH[1]} == ${#scripts[@]} + 1 )) || { echo "$name.sql should be number $(( ${#scripts[@]} + 1 ))" >&2; exit 1; }
  scripts+=("$name")
done
(( ${#scripts[@]} > 0 )) || { echo "no migration scripts in $dir" >&2; exit 1; }

# The runner owns transactions and the schema version, so the scripts must not.
for name in "${scripts[@]}"; do
  file="$dir/$name.sql"
  [[ -f "$file" ]] || { echo "missing $file" >&2; exit 1; }
  if sed 's/--.*$//' "$file" | grep -Eiq '\b(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE|user_version)\b'; then
    echo "$name.sql controls transactions or the schema version itself" >&2
    exit 1
  fi
done

{
  echo "PRAGMA foreign_keys=ON;"
  version=0
  for name in "${scripts[@]}"; do
    version=$((version + 1))
    echo "BEGIN DEFERRED;"
    cat "$dir/$name.sql"
    echo ";"
    echo "PRAGMA user_version=$version;"
    echo "COMMIT;"
  done
  echo "PRAGMA foreign_key_check;"
  echo ".schema"
} | sqlite3 -bail -batch :memory:
