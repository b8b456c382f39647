// Text rules shared by the CSV, XLSX and PDF exporters: the comma lists
// scripts hand over (with the "x*n" repetition form), print formats checked
// against the value they will format, CSV cell quoting, neutralising cells
// a spreadsheet would run as a formula, dates and times of cells, file
// names kept inside their storage folder, and UTF-8-safe cuts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/platform/panel_api.h"

namespace panel {
namespace exporting {

// Entries of a comma list, the form "x*n" standing for n copies of x.
// Stops after `want` entries or at the end of the text; never returns more
// than `want`. Entries longer than maxEntry bytes are skipped (0: no limit);
// a repetition count is capped at what is still wanted.
PANEL_API std::vector<std::string> ParseList(const std::string &text, size_t want, size_t maxEntry = 0);
// The same list read as integers (atoi); an empty entry gives emptyValue.
std::vector<int> ParseNumberList(const std::string &text, size_t want, int emptyValue = 0);

// What a print format will be fed.
enum class ValueKind { Integer, Real, Text };
// True when fmt holds exactly one conversion and it takes kind ("%%" aside;
// no '*', '$' or '%n').
PANEL_API bool FormatAccepts(const std::string &fmt, ValueKind kind);
// The kind of a standard register type (7 text, 6 and 8 real, else integer).
ValueKind KindOfStdType(int stdtype);
// fmt when it accepts kind, else the default for kind ("%d", "%f", "%s").
PANEL_API std::string CheckedFormat(const std::string &fmt, ValueKind kind);

// A cell as RFC 4180 writes it: quoted when it holds a comma, a quote, CR or
// LF (quotes doubled); leading '=', '+', '-', '@', tab or CR on a text cell
// are neutralised by a leading apostrophe first.
PANEL_API std::string CsvCell(const std::string &text);
// The neutralising step alone (also used for XLSX string cells). Text that
// reads as a plain number ("-12.5") is left alone.
PANEL_API std::string NeutraliseFormula(const std::string &text);

// "yyyy/mm/dd" (yearFirst) or "mm/dd/yyyy", and "hh:mm:ss", in local time.
std::string DateText(uint32_t seconds, bool yearFirst);
std::string TimeText(uint32_t seconds);

// folder + "/" + name when name is a plain file name (no '/', not "." or
// "..", no control characters, at most 255 bytes); empty otherwise.
PANEL_API std::string PathInFolder(const std::string &folder, const std::string &name);

// The longest prefix of text, at most maxBytes, that ends on a character
// boundary of UTF-8.
PANEL_API size_t Utf8CutLen(const char *text, size_t len, size_t maxBytes);

}  // namespace exporting
}  // namespace panel
