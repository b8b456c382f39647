/*
 * Stands up a pseudo-terminal as a fake serial device for tests. The constructor opens the master,
 * opens the slave in raw mode, and links the slave's name to root plus the device path. It then
 * makes the master non-blocking. Read, Drain and Send work on the master. FillLine writes from the
 * slave until the line stays full. Hex formats bytes for failure messages.
 */
#include "tests/maintenance/pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace paneltest {

PtyPort::PtyPort(const std::string &root, const std::string &devicePath) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Any failure returns early with slave_ still -1, so ok() reports false.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) return;
  slaveName_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_ < 0) return;
  termios tio{};
  tcgetattr(slave_, &tio);
  // Raw mode passes every byte unchanged, with no echo, line editing or character translation.
  cfmakeraw(&tio);
  tcsetattr(slave_, TCSANOW, &tio);
  link_ = root + devicePath;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(link_).parent_path(), ec);
  // Clears a stale link from an earlier run, since symlink fails if the name already exists.
  std::filesystem::remove(link_, ec);
  if (symlink(name, link_.c_str()) != 0) {
    close(slave_);
    slave_ = -1;
  }
  // Non-blocking lets Drain's read return -1 once nothing is left instead of waiting.
  int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PtyPort::~PtyPort() {
  if (!link_.empty()) unlink(link_.c_str());
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

std::string PtyPort::Read(size_t n, int safetyMs) {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(safetyMs);
  while (out.size() < n) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    // A timeout or an interrupted poll loops back, and the deadline check ends the wait.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    // Asks for at most the bytes still wanted: with n = 5000, 4096 then 904.
    size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
    ssize_t got = read(master_, buf, want);
    if (got > 0) out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

std::string PtyPort::Drain() {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t got = read(master_, buf, sizeof buf);
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

bool PtyPort::Send(const std::string &bytes) {
  return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

size_t PtyPort::FillLine() {
  size_t total = 0;
  char junk[512];
  for (size_t i = 0; i < sizeof junk; ++i) junk[i] = static_cast<char>('a' + i % 26);
  for (;;) {
    ssize_t n = write(slave_, junk, sizeof junk);
    if (n > 0) {
      total += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN. The kernel moves buffered bytes on behind our back and may
    // free some room again: the line counts as full only once it has
    // stayed without room for a while.
    pollfd p{slave_, POLLOUT, 0};
    // The line is taken as full after 100 ms without room.
    if (poll(&p, 1, 100) <= 0) break;
  }
  return total;
}

std::string Hex(const std::string &bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    // Three characters plus the terminator fit b; only the first byte has no leading space.
    snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", c);
    out += b;
  }
  return out;
}

}  // namespace paneltest
