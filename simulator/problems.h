// Problems found in a project: each names the file and the line it is on,
// printed as "FILE:LINE: message" (line 0: the file as a whole).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace panelsim {

struct Problem {
  std::string file;
  int line = 0;
  std::string message;
  std::string Text() const { return file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + message; }
};

class Problems {
 public:
  void Add(const std::string &file, int line, const std::string &message) { list_.push_back({file, line, message}); }
  bool Empty() const { return list_.empty(); }
  size_t Count() const { return list_.size(); }
  const std::vector<Problem> &List() const { return list_; }
  void Print(FILE *f) const {
    for (const Problem &p : list_) fprintf(f, "%s\n", p.Text().c_str());
  }

 private:
  std::vector<Problem> list_;
};

}  // namespace panelsim
