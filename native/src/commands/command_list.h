// The 38 commands the interface can call, with where each one runs: on the UI
// thread (SYNC) or as a task on the async runtime (ASYNC).
#pragma once

// Applies a macro of the caller's choice to each command's name and thread mode, so that code
// needing one entry per command can be generated from a single list. The rows have no separators,
// so X must supply its own comma or semicolon. SYNC and ASYNC are not defined here and reach X as
// plain tokens for it to paste or map. Every row but the last ends in a backslash; a row appended
// at the end needs one added to the row before it.
#define QUILLBEE_COMMANDS(X)          \
  X(app_info, SYNC)                   \
  X(open_url, SYNC)                   \
  X(open_path, SYNC)                  \
  X(db_select, SYNC)                  \
  X(db_execute, SYNC)                 \
  X(db_transaction, SYNC)             \
  X(backup_create, SYNC)              \
  X(backup_overview, SYNC)            \
  X(backup_verify, SYNC)              \
  X(backup_restore, SYNC)             \
  X(backup_save_copy, SYNC)           \
  X(export_csv, SYNC)                 \
  X(export_json, SYNC)                \
  X(material_import, SYNC)            \
  X(material_read_text, SYNC)         \
  X(material_read_pdf, SYNC)          \
  X(material_delete_file, SYNC)       \
  X(sync_snapshot, ASYNC)             \
  X(sync_replace, ASYNC)              \
  X(google_timezone, SYNC)            \
  X(google_connect, ASYNC)            \
  X(google_disconnect, ASYNC)         \
  X(google_ensure_calendar, ASYNC)    \
  X(google_delete_calendar, ASYNC)    \
  X(google_apply, ASYNC)              \
  X(spotify_connect, ASYNC)           \
  X(spotify_disconnect, ASYNC)        \
  X(spotify_status, ASYNC)            \
  X(spotify_account_status, ASYNC)    \
  X(spotify_playlists, ASYNC)         \
  X(spotify_control, ASYNC)           \
  X(ai_generate, ASYNC)               \
  X(ai_set_key, ASYNC)                \
  X(ai_has_key, ASYNC)                \
  X(ai_clear_key, ASYNC)              \
  X(account_session_load, ASYNC)      \
  X(account_session_save, ASYNC)      \
  X(account_session_clear, ASYNC)
