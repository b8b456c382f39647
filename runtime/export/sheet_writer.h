// Output files of the CSV and XLSX exporters behind one interface: rows of
// text cells in, a file out, every write and the close checked.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace panel {
namespace exporting {

class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  // Appends one row. False when the write failed; later rows are refused.
  virtual bool Row(const std::vector<std::string> &cells) = 0;
  // Leaves one row empty (the XLSX sample sheet starts below a blank row).
  virtual void SkipRow() {}
  // Finishes the file. True when every write and the close succeeded and
  // the file exists.
  virtual bool Close() = 0;
  virtual bool failed() const = 0;
};

// A CSV file (RFC 4180 cells, "\n" row ends). Null when it cannot be made.
std::unique_ptr<SheetWriter> OpenCsv(const std::string &path);
// An XLSX workbook with one sheet of string cells, written in constant
// memory; tmpdir may be empty (the system's temporary folder).
std::unique_ptr<SheetWriter> OpenXlsx(const std::string &path, const std::string &tmpdir);

}  // namespace exporting
}  // namespace panel
