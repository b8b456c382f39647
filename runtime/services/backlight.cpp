// The backlight: six-byte frames to the co-processor through the
// co-processor line writer, on "/dev/ttyS5" when the panel has it and on
// the co-processor port ("/dev/ttyS1") otherwise.
//
// GUI thread only (the screen saver and its wake-up). The port is chosen
// on first use; when neither opens, the backlight stays as it is until the
// runtime starts again.
#include "runtime/services/backlight.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/coprocessor_line.h"
#include "runtime/panelcore.h"

namespace panel {
namespace {

constexpr char kBacklightPort[] = "/dev/ttyS5";

int g_lastLevel = -1;          // last level sent, -1 none yet
bool g_portFailed = false;     // no port opened: give up until reset
const char *g_port = nullptr;  // chosen on first use

const char *ChoosePort() {
  if (CoprocessorPortOpens(kBacklightPort)) return kBacklightPort;
  fprintf(stderr, "\nError: open tty fails1. %s\n", strerror(errno));
  if (CoprocessorPortOpens(COPROCESSOR_PORT)) return COPROCESSOR_PORT;
  fprintf(stderr, "\nError: open tty fails2. %s\n", strerror(errno));
  return nullptr;
}

}  // namespace

void ResetBacklight() {
  g_lastLevel = -1;
  g_portFailed = false;
  g_port = nullptr;
}

}  // namespace panel

using namespace panel;

PANEL_EXTERN_C PANEL_API int setScreenBrightness(int level) {
  if (level < 0) level = 0;
  if (level > 100) level = 100;
  if (level == g_lastLevel) return 0;
  if (g_portFailed) return -1;
  if (!g_port) g_port = ChoosePort();
  if (!g_port) {
    g_portFailed = true;
    return -1;
  }
  const unsigned char frame[6] = {0x5A, 0xA5, 0x03, 0x04, static_cast<unsigned char>(level),
                                  static_cast<unsigned char>(level + 7)};
  if (CoprocessorSendFrame(g_port, frame, sizeof frame) != COPROCESSOR_SENT) {
    fprintf(stderr, "\nError: write tty fails. %s\n", strerror(errno));
    return -1;
  }
  g_lastLevel = level;
  fprintf(stderr, "\nSend brightness %d success %s\n", level, g_port);
  return 0;
}
