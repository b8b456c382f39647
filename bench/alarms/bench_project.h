// A temporary PANEL_ROOT with a project index, for benchmarks: the runtime
// is started with an idle work cycle so only the benchmark drives services.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/work_thread.h"

namespace panelbench {

inline int IdleStep() { return 0; }

class BenchRoot {
 public:
  BenchRoot() {
    std::string dir = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
    root_ = mkdtemp(dir.data());
    PanelSetRoot(root_.c_str());
    static const HmiWorkStep kIdle[] = {{"idle", IdleStep}};
    PanelSetWorkCycleSteps(kIdle, 1);
  }
  ~BenchRoot() {
    Stop();
    PanelSetWorkCycleSteps(nullptr, 0);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void Write(const std::string &absPath, const std::string &bytes) const {
    std::filesystem::create_directories(std::filesystem::path(At(absPath)).parent_path());
    std::ofstream(At(absPath), std::ios::binary) << bytes;
  }
  std::string At(const std::string &absPath) const { return root_ + absPath; }
  // (Re)starts the runtime over the files written so far.
  bool Start() {
    Stop();
    started_ = PanelcoreInit() == 0;
    return started_;
  }
  void Stop() {
    if (started_) PanelcoreCleanUp();
    started_ = false;
  }

 private:
  std::string root_;
  bool started_ = false;
};

// "--large" (removed from argv) or PANEL_BENCH_LARGE=1 enlarges the data.
inline bool TakeLargeFlag(int *argc, char **argv) {
  bool large = getenv("PANEL_BENCH_LARGE") && atoi(getenv("PANEL_BENCH_LARGE")) != 0;
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (strcmp(argv[i], "--large") == 0) large = true;
    else argv[out++] = argv[i];
  }
  *argc = out;
  return large;
}

}  // namespace panelbench
