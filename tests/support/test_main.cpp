// main() of every test program: installs a command recorder before any test
// runs, so nothing a test triggers can reboot, sync or remove on this machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/command_recorder.h"

int main(int argc, char **argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  static paneltest::CommandRecorder everyCommand;  // never runs anything
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
