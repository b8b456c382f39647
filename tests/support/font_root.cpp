/*
 * Links this machine's two font files into a TempRoot at the paths the window system opens,
 * stopping at the first font that is missing or cannot be linked.
 */
#include "tests/support/font_root.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace paneltest {

bool InstallFonts(const TempRoot &root, std::string *error) {
  const std::pair<const char *, const char *> fonts[] = {{kDejaVuSansFile, kAsciiFontPath},
                                                         {kWqyMicroHeiFile, kCjkFontPath}};
  for (const auto &f : fonts) {
    std::error_code ec;
    if (!fs::exists(f.first)) {
      if (error) *error = std::string(f.first) + " is missing (scripts/install-deps.sh installs it)";
      return false;
    }
    const fs::path target = root.At(f.second);
    fs::create_directories(target.parent_path(), ec);
    // Clears an earlier file or link first, because create_symlink fails on an existing target; ec
    // is overwritten by each call, so only the link's outcome reaches the check.
    fs::remove(target, ec);
    fs::create_symlink(f.first, target, ec);
    if (ec) {
      if (error) *error = target.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace paneltest
