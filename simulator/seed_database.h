// The operation database a project brings with it. On the panel the tables
// a project's table editors show (and their first rows) are made outside
// the runtime, with the project; a project folder carries them as SQL text
// in "opera.sql", which the simulator runs into a fresh operation database
// before the runtime starts. The runtime's own tables are created by the
// runtime as usual.
#pragma once

#include <sqlite3.h>

#include <string>

#include "simulator/problems.h"

namespace panelsim {

constexpr const char *kSeedSqlFile = "opera.sql";

// Runs every statement of sql on db in order (rows that queries return are
// dropped). False at the first statement that fails, with *line the line
// that statement starts on (1-based) and *error SQLite's message.
bool RunSqlText(sqlite3 *db, const std::string &sql, int *line, std::string *error);

// The check: file's statements run on an empty in-memory database; a
// failing statement is a problem at its line.
void CheckSeedSql(const std::string &file, Problems *problems);

// Creates dbFile from file when dbFile does not exist yet (a database kept
// under a reused root stays as it is). *created tells whether it did. False
// with *error "FILE:LINE: message" when a statement fails; no partly filled
// database is left behind.
bool SeedDatabase(const std::string &file, const std::string &dbFile, bool *created, std::string *error);

}  // namespace panelsim
