// The co-processor line writer: the one place that writes frames to the
// panel's co-processor, for the beeper, the clock setter and the backlight.
//
// Invariants:
//  1. One frame at a time: the whole open-write-close of a frame runs under
//     one process-wide mutex, so frames from the GUI thread, the work thread,
//     the Modbus thread and beep threads never interleave on the wire.
//  2. A frame is written whole or reported failed: short writes continue
//     where they stopped; EAGAIN waits (poll for room) for at most
//     kCoprocessorWaitMs in all, measured on the real monotonic clock so a
//     fake clock installed by a test can never make it wait forever.
//  3. The port is opened non-blocking and without becoming our controlling
//     terminal, and closed after each frame: nothing stays open between
//     frames, and a port that appears later is found on the next frame.
#include "runtime/coprocessor_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>

#include "runtime/platform/seams.h"
#include "runtime/platform/serial_line.h"

namespace panel {
namespace {

std::mutex g_lineMutex;  // invariant 1

// Raw 115,200 baud, 8 data bits, no parity, one stop bit, no flow control,
// reads returning at once. Not a terminal (a plain file in a test root): left
// as it is.
void ConfigureLine(int fd) {
  ConfigureRawSerialLine(fd, B115200);
  tcflush(fd, TCIFLUSH);  // nothing here reads the co-processor's answers
}

}  // namespace

// Invariant 2.
bool WriteWhole(int fd, const void *bytes, size_t len, unsigned waitMs) {
  using Clock = std::chrono::steady_clock;
  const auto *data = static_cast<const unsigned char *>(bytes);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  size_t done = 0;
  while (done < len) {
    ssize_t n = write(fd, data + done, len - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  return true;
}

namespace {

int OpenPort(const char *devicePath) {
  if (!devicePath) return -1;
  std::string path = RootedPath(devicePath);
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int CoprocessorSendFrame(const char *devicePath, const void *frame, size_t len) {
  if (!frame || !len) return COPROCESSOR_WRITE_FAILED;
  std::lock_guard<std::mutex> lock(g_lineMutex);
  int fd = OpenPort(devicePath);
  if (fd < 0) return COPROCESSOR_NO_PORT;
  ConfigureLine(fd);
  bool ok = WriteWhole(fd, frame, len, kCoprocessorWaitMs);
  close(fd);
  return ok ? COPROCESSOR_SENT : COPROCESSOR_WRITE_FAILED;
}

bool CoprocessorPortOpens(const char *devicePath) {
  int fd = OpenPort(devicePath);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace panel
