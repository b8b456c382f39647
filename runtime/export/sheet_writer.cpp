// CSV and XLSX output files; see sheet_writer.h.
#include "runtime/export/sheet_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>

#include "runtime/export/export_text.h"

namespace panel {
namespace exporting {

namespace {

// True only when stat succeeds and the path is a regular file, so a missing path or a directory
// counts as not written.
bool FileExists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Owns the FILE from OpenCsv; each row is built in the reused line_ buffer and goes out in one
// fwrite; failed_ is sticky.
class CsvWriter : public SheetWriter {
 public:
  CsvWriter(FILE *f, std::string path) : f_(f), path_(std::move(path)) {}
  ~CsvWriter() override {
    if (f_) fclose(f_);
  }
  bool Row(const std::vector<std::string> &cells) override {
    if (failed_ || !f_) return false;
    line_.clear();
    for (size_t k = 0; k < cells.size(); ++k) {
      if (k) line_ += ',';
      line_ += CsvCell(cells[k]);
    }
    line_ += '\n';
    // A short write marks the writer failed, and every later Row is refused.
    if (fwrite(line_.data(), 1, line_.size(), f_) != line_.size()) failed_ = true;
    return !failed_;
  }
  bool Close() override {
    if (!f_) return false;
    // Flush before fsync so the stdio buffer reaches the descriptor; each step still runs after an
    // earlier one fails.
    if (fflush(f_) != 0 || ferror(f_)) failed_ = true;
    if (fsync(fileno(f_)) != 0) failed_ = true;  // the stick may be pulled next
    if (fclose(f_) != 0) failed_ = true;
    // Nulled so the destructor does not fclose again and a second Close returns false.
    f_ = nullptr;
    return !failed_ && FileExists(path_);
  }
  bool failed() const override { return failed_; }

 private:
  FILE *f_;
  std::string path_;
  std::string line_;
  bool failed_ = false;
};

class XlsxWriter : public SheetWriter {
 public:
  XlsxWriter(lxw_workbook *wb, lxw_worksheet *ws, std::string path) : wb_(wb), ws_(ws), path_(std::move(path)) {}
  ~XlsxWriter() override {
    if (wb_) workbook_close(wb_);
  }
  bool Row(const std::vector<std::string> &cells) override {
    if (failed_ || !wb_) return false;
    for (size_t k = 0; k < cells.size(); ++k) {
      // String cells: the sheet never evaluates them, whatever they start with.
      if (worksheet_write_string(ws_, row_, static_cast<lxw_col_t>(k), cells[k].c_str(), nullptr) !=
          LXW_NO_ERROR) {
        failed_ = true;
        return false;
      }
    }
    ++row_;
    return true;
  }
  // Only advances row_, leaving that row empty.
  void SkipRow() override { ++row_; }
  bool Close() override {
    if (!wb_) return false;
    // workbook_close writes the whole file; fsync then needs a fresh descriptor because the
    // library's own handle is already closed.
    if (workbook_close(wb_) != LXW_NO_ERROR) failed_ = true;
    wb_ = nullptr;
    if (!failed_) {
      int fd = open(path_.c_str(), O_RDONLY);
      if (fd < 0 || fsync(fd) != 0) failed_ = true;
      if (fd >= 0) close(fd);
    }
    return !failed_ && FileExists(path_);
  }
  bool failed() const override { return failed_; }

 private:
  lxw_workbook *wb_;
  lxw_worksheet *ws_;
  std::string path_;
  lxw_row_t row_ = 0;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<SheetWriter> OpenCsv(const std::string &path) {
  // O_NOFOLLOW refuses a symlink at the final path component; O_TRUNC overwrites an existing file.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "w");
  if (!f) {
    // No FILE owns fd when fdopen fails, so it is closed here.
    close(fd);
    return nullptr;
  }
  return std::make_unique<CsvWriter>(f, path);
}

std::unique_ptr<SheetWriter> OpenXlsx(const std::string &path, const std::string &tmpdir) {
  lxw_workbook_options options = {};
  // Constant memory mode writes rows in order, which holds because row_ only grows.
  options.constant_memory = LXW_TRUE;
  // An empty tmpdir becomes null, so the library uses its default temporary folder.
  options.tmpdir = tmpdir.empty() ? nullptr : const_cast<char *>(tmpdir.c_str());
  lxw_workbook *wb = workbook_new_opt(path.c_str(), &options);
  if (!wb) return nullptr;
  lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
  if (!ws) {
    workbook_close(wb);
    return nullptr;
  }
  return std::make_unique<XlsxWriter>(wb, ws, path);
}

}  // namespace exporting
}  // namespace panel
