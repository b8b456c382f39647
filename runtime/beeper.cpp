// The beeper: start and stop frames to the panel's co-processor through the
// co-processor line writer, and timed beeps on a detached thread.
#include <pthread.h>

#include <cstdint>
#include <cstdio>

#include "runtime/coprocessor_line.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"

namespace {

const unsigned char kBeepStart[6] = {0x5A, 0xA5, 0x03, 0x03, 0xFF, 0x05};
const unsigned char kBeepStop[6] = {0x5A, 0xA5, 0x03, 0x03, 0x00, 0x06};

// Gives 0 only when the line writer reports the whole frame sent; a missing port or a failed write
// both give -1.
int SendFrame(const unsigned char (&frame)[6]) {
  return panel::CoprocessorSendFrame(COPROCESSOR_PORT, frame, sizeof frame) == panel::COPROCESSOR_SENT ? 0 : -1;
}

// Thread entry: the beep length in milliseconds travels packed in the pointer argument and is
// unpacked here.
void *BeepThread(void *arg) {
  playBeepTask(static_cast<int>(reinterpret_cast<intptr_t>(arg)));
  return nullptr;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int playBeepAudio(void) { return SendFrame(kBeepStart); }
PANEL_EXTERN_C PANEL_API int stopBeepAudio(void) { return SendFrame(kBeepStop); }

// The stop frame is sent even when the start frame failed; a length of zero or below skips the
// sleep; the result is 0 only if both frames went out.
PANEL_EXTERN_C PANEL_API int playBeepTask(int ms) {
  int rc = playBeepAudio();
  if (ms > 0) PanelSleepMs(static_cast<unsigned>(ms));
  int rc2 = stopBeepAudio();
  return rc == 0 && rc2 == 0 ? 0 : -1;
}

// Returns 0 once the thread has started, before the beep ends; the detached thread's result is
// never seen.
PANEL_EXTERN_C PANEL_API int playBeepByThread(int ms) {
  pthread_t thread;
  if (PanelStartThread(&thread, "beep", 0, BeepThread, reinterpret_cast<void *>(static_cast<intptr_t>(ms))) != 0)
    return -1;
  pthread_detach(thread);
  return 0;
}
