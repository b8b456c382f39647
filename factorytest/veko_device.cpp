// Device writes by plain system calls: no shell redirection, which would
// create a regular file where the device is missing.
#include "veko_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "veko_platform.h"

namespace {

// Closes the descriptor when the write is done, whatever happened.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The port's buffer is full: wait a little for room, not forever.
      pollfd room{fd, POLLOUT, 0};
      if (poll(&room, 1, 1000) > 0) continue;
    }
    return false;
  }
  return true;
}

}  // namespace

bool VekoWriteToDevice(const QString& absPath, const QByteArray& bytes) {
  const QByteArray path = VekoRootedPath(absPath).toLocal8Bit();
  Descriptor fd(open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat info{};
  if (fstat(fd.get(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  termios mode{};
  if (tcgetattr(fd.get(), &mode) == 0) {
    cfmakeraw(&mode);  // keeps the line speed
    tcsetattr(fd.get(), TCSANOW, &mode);
  }
  return WriteAll(fd.get(), bytes);
}

bool VekoDeviceOpensForReading(const QString& absPath) {
  const QByteArray path = VekoRootedPath(absPath).toLocal8Bit();
  const int fd = open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}
