// libFuzzer target: the simulator's page files. Each input is written as a
// page file and read by the page model, which reports a problem with its
// line or builds the page; a built page's widgets are walked.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "simulator/page_model.h"
#include "simulator/problems.h"

namespace {
std::string g_path;  // the page file each input is written to
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (g_path.empty()) {
    char tmpl[] = "/tmp/page_file_fuzz.XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) abort();
    close(fd);
    g_path = tmpl;
    atexit([] { unlink(g_path.c_str()); });
  }
  const std::string &path = g_path;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  panelsim::Problems problems;
  std::unique_ptr<panelsim::SimPage> page = panelsim::LoadPageFile(path, 1, &problems);
  if (!page) {
    if (problems.Empty()) __builtin_trap();  // a refused page always says why
    return 0;
  }
  volatile size_t seen = 0;
  for (const auto &w : page->widgets) seen = seen + w->params.size() + w->name.size();
  return 0;
}
