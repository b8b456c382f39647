// Running the command-line tools the tests use as independent oracles
// (sqlite3, qpdf, python3...), without a shell: arguments may hold any text.
#pragma once

#include <string>
#include <vector>

namespace paneltest {

// Runs argv[0] (an absolute path) with its arguments, stdin from /dev/null,
// and returns what it prints on stdout, and on stderr too unless `stderrToo`
// is false (then stderr is dropped). *status (when given) receives the exit
// status, or -1 when it could not be started.
//
// Not the command runner: every test keeps a recorder there so that nothing
// the system under test runs is executed, and an oracle's output is
// unbounded.
std::string RunTool(const std::vector<std::string> &argv, int *status = nullptr, bool stderrToo = true);

// /usr/bin/sqlite3 on a database file with one SQL text: rows one per line,
// columns joined by `separator`, error messages included.
std::string SqliteTool(const std::string &db, const std::string &sql, const std::string &separator = ",");

}  // namespace paneltest
