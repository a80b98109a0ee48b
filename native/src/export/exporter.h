// The two ways out of the program: a folder of CSV files for spreadsheets and
// one JSON document of every table. Both read the locked live connection and
// write through the durable write, so a crash never leaves a half file under
// the final name.
#pragma once
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <string>

#include "lib/result.h"
#include "lib/time_util.h"

namespace quillbee::exports {

inline constexpr std::array<const char*, 8> kCsvTables = {
    "courses", "grade_categories", "assignments", "events",
    "study_sessions", "notes", "goals", "materials"};

inline constexpr std::array<const char*, 22> kJsonTables = {
    "courses", "grade_categories", "assignments", "events", "study_topics", "study_sessions",
    "notes", "materials", "goals", "flashcard_decks", "flashcards", "flashcard_reviews",
    "quizzes", "quiz_questions", "quiz_attempts", "study_guides", "activity", "focus_sessions",
    "focus_tasks", "rewards", "owned_items", "settings"};

// A new "Quillbee Export {local %Y-%m-%d %H%M}" folder (or " (2)", " (3)", …
// when taken) inside dest_dir with one CSV file per table; the folder's path.
Result<std::filesystem::path> export_csv(sqlite3* db, const std::filesystem::path& dest_dir,
                                         SystemTime now);

// The "quillbee-export" document, pretty-printed, every object's keys in byte
// order. Settings rows whose key contains "key" (credentials) are left out.
Result<std::string> export_document(sqlite3* db, SystemTime now);
Status export_json(sqlite3* db, const std::filesystem::path& dest, SystemTime now);

}  // namespace quillbee::exports
