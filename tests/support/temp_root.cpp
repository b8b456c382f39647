/*
 * Creates a unique folder under the temporary directory and makes it the panel root for the
 * object's lifetime, then restores the earlier root and deletes the folder. The file helpers map
 * absolute panel paths into it.
 */
#include "tests/support/temp_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runtime/platform/seams.h"

namespace fs = std::filesystem;

namespace paneltest {

TempRoot::TempRoot() {
  std::string pattern = (fs::temp_directory_path() / "panelroot-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so afterwards pattern holds the created folder's name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  previousRoot_ = PanelRoot();
  PanelSetRoot(root_.c_str());
}

TempRoot::~TempRoot() {
  PanelSetRoot(previousRoot_.c_str());
  std::error_code ec;
  // Errors are swallowed through ec so the destructor cannot throw.
  fs::remove_all(root_, ec);
}

void TempRoot::WriteFile(const std::string &absPath, const std::string &bytes) const {
  fs::path p = At(absPath);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempRoot::ReadFile(const std::string &absPath) const {
  std::ifstream in(At(absPath), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempRoot::Exists(const std::string &absPath) const { return fs::exists(At(absPath)); }

}  // namespace paneltest
