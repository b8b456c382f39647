// The serial line to the panel's co-processor (buzzer, real-time clock,
// backlight). Every frame for it goes through CoprocessorSendFrame.
#pragma once

#include <stddef.h>

namespace panel {

// Results of CoprocessorSendFrame.
enum CoprocessorResult {
  COPROCESSOR_SENT = 0,        // every byte of the frame was written
  COPROCESSOR_NO_PORT = -1,    // the port could not be opened
  COPROCESSOR_WRITE_FAILED = -2  // a write error, or the line stayed full too long
};

// How long one frame may wait, in total, for room on a full line.
constexpr unsigned kCoprocessorWaitMs = 2000;

// Writes one whole frame to the serial port devicePath (a panel path such as
// "/dev/ttyS1", taken under PANEL_ROOT). Frames from any number of threads
// go out one after the other, never interleaved; a short write is completed
// and a full line (EAGAIN) is waited for, up to kCoprocessorWaitMs in all.
// A terminal is set to raw 115,200 baud 8N1 before the frame is written.
int CoprocessorSendFrame(const char *devicePath, const void *frame, size_t len);

// Writes all len bytes to the non-blocking descriptor fd, completing short
// writes and waiting for room while the line is full, up to waitMs in all
// (real time). False on an error or when the time ran out.
bool WriteWhole(int fd, const void *data, size_t len, unsigned waitMs);

// True when devicePath (a panel path) can be opened for writing.
bool CoprocessorPortOpens(const char *devicePath);

}  // namespace panel
