// Prints how long a 10,000-row, 8-column db_select takes inside the core (no
// transport) next to the sqlite3 shell's JSON output of the same query on the
// same file. Figures only: the machine is shared, so nothing here is asserted
// about time. Built beside the tests as build/bench/db_select_bench; not run by
// ctest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/sqlite.h"
#include "commands/sql_test_support.h"

namespace quillbee {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr const char* kQuery = "SELECT * FROM bench ORDER BY id";

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Stops the run with the reason when a step that the figures need fails.
void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "db_select bench: %s\n", what.c_str());
  std::exit(1);
}

int run() {
  testing_support::SqlCommandsEnv env;
  {
    auto conn = env.database()->lock();
    auto made = sql::exec(
        conn,
        "CREATE TABLE bench (id INTEGER PRIMARY KEY, title TEXT, due TEXT, points REAL, "
        "priority INTEGER, notes TEXT, weight REAL, archived INTEGER);"
        "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 10000) "
        "INSERT INTO bench SELECT x, printf('Problem set %d: \"vectors\"', x), "
        "printf('2026-%02d-%02d', x % 12 + 1, x % 28 + 1), x / 7.0, x % 4, "
        "printf('Read chapter %d, then answer questions 1–%d. Bring notes.', x % 30, x % 9), "
        "CASE WHEN x % 5 = 0 THEN NULL ELSE 0.25 * (x % 9) END, x % 2 FROM k;");
    require(made.ok(), made.ok() ? "" : made.error());
  }
  Json args = {{"sql", kQuery}, {"params", Json::array()}};
  const std::string body = args.dump();

  size_t bytes = 0;
  auto best = Clock::duration::max();
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    auto r = env.call_raw("db_select", body);
    auto took = Clock::now() - start;
    require(r.ok(), r.ok() ? "" : r.error());
    bytes = r->body.size();
    best = std::min(best, took);
  }
  std::printf("db_select: 10000 rows x 8 columns, %zu bytes, best of %d: %.2f ms\n", bytes, kRuns,
              millis(best));

  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    std::printf("sqlite3 shell not found; no comparison\n");
    return 0;
  }
  // The shell runs the query kRuns times in one process so that its start-up
  // does not count; the figure is its mean per query.
  std::string script = (env.paths().data_dir / "bench.sql").string();
  {
    std::ofstream out(script);
    out << ".output /dev/null\n";
    for (int i = 0; i < kRuns; ++i) out << kQuery << ";\n";
  }
  std::string command = "sqlite3 -json '" + env.paths().db_path.string() + "' < '" + script + "'";
  auto start = Clock::now();
  require(std::system(command.c_str()) == 0, "the sqlite3 shell failed");
  double shell = millis(Clock::now() - start) / kRuns;
  std::printf("sqlite3 -json: mean of %d: %.2f ms; db_select / shell = %.2f\n", kRuns, shell,
              millis(best) / shell);
  return 0;
}

}  // namespace
}  // namespace quillbee

int main() { return quillbee::run(); }
