// A fresh PANEL_ROOT folder per test, removed afterwards.
#pragma once

#include <string>

namespace paneltest {

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot &) = delete;
  TempRoot &operator=(const TempRoot &) = delete;

  const std::string &path() const { return root_; }
  // root + absPath
  std::string At(const std::string &absPath) const { return root_ + absPath; }
  // Creates the folders of absPath's parent and writes the bytes.
  void WriteFile(const std::string &absPath, const std::string &bytes) const;
  std::string ReadFile(const std::string &absPath) const;
  bool Exists(const std::string &absPath) const;

 private:
  std::string root_;
  std::string previousRoot_;
};

}  // namespace paneltest
