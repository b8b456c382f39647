// The serial-port test of the maintenance commands: opens a port under
// "/dev/", sends bytes taken from 4X 8,000 and shows what comes back in
// 3X 8,100, read by a receive thread.
//
//   closed --"open" ok--> open (receive thread running) --"close"--> closed
//   open --"open"--> the old port is closed first, then as above
//
// Invariants:
//  1. The port name is one plain name under "/dev/" (no '/', no leading
//     '.'), so a command can never open anything outside it.
//  2. The receive buffer holds at most 100 bytes and a NUL; the index wraps
//     to 0 once it reaches 100, and a read never asks for more than the room
//     left, so nothing is written past it.
//  3. The receive thread is the only reader of the port and owns its own
//     descriptor (a duplicate); the command side stops it with a flag and
//     joins it before closing the port or opening another.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/coprocessor_line.h"
#include "runtime/maintenance_internal.h"
#include "runtime/maintenance_replies.h"
#include "runtime/platform/seams.h"
#include "runtime/platform/serial_line.h"
#include "runtime/registers.h"

namespace panel {
namespace {

constexpr size_t kPortNameMax = 32;
constexpr int kReceivePollMs = 50;
constexpr unsigned kSendWaitMs = 2000;

struct SerialTestState {
  int fd = -1;                      // the open port, -1 when closed (g_ttyfd)
  std::string device;               // its name under /dev/
  std::string baud;                 // the baud text of the command
  bool threadStarted = false;       // receive thread to join
  pthread_t thread{};
};

SerialTestState g_port;                 // command side only (under the command lock)
std::atomic<bool> g_receiving{false};   // the receive thread runs while set
std::atomic<int> g_rs485_enable{0};

std::mutex g_receiveMutex;              // guards the two below (invariant 2)
char g_receiveBuffer[kSerialReceiveBytes + 1];
int g_receiveIndex = 0;

bool IsPortName(const std::string &name) {
  if (name.empty() || name.size() > kPortNameMax || name[0] == '.') return false;
  for (char c : name) {
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

speed_t SpeedOf(const std::string &baud) {
  switch (atoi(baud.c_str())) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
  }
}

void ResetReceiveIndex() {
  std::lock_guard<std::mutex> lock(g_receiveMutex);
  g_receiveIndex = 0;
}

void *ReceiveThread(void *arg) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  while (g_receiving.load(std::memory_order_acquire)) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kReceivePollMs) <= 0 || !(p.revents & POLLIN)) continue;
    size_t room;
    {
      std::lock_guard<std::mutex> lock(g_receiveMutex);
      room = static_cast<size_t>(kSerialReceiveBytes - g_receiveIndex);
    }
    char chunk[kSerialReceiveBytes];
    const ssize_t got = read(fd, chunk, room);
    if (got <= 0) continue;
    char snapshot[kSerialReceiveBytes + 1];
    int shown;
    {
      std::lock_guard<std::mutex> lock(g_receiveMutex);
      // The index may have been reset meanwhile: never more than the room.
      const size_t take = std::min(static_cast<size_t>(got), static_cast<size_t>(kSerialReceiveBytes - g_receiveIndex));
      memcpy(g_receiveBuffer + g_receiveIndex, chunk, take);
      g_receiveIndex += static_cast<int>(take);
      g_receiveBuffer[g_receiveIndex] = '\0';
      shown = g_receiveIndex + 1;
      memcpy(snapshot, g_receiveBuffer, static_cast<size_t>(shown));
      if (g_receiveIndex >= kSerialReceiveBytes) g_receiveIndex = 0;
    }
    SetRegisterValueExt(HMI_DEVICE_LOCAL, LOCAL_3X_STRING, kSerialReceiveArea3X, shown, snapshot, shown);
  }
  close(fd);
  ResetReceiveIndex();
  g_rs485_enable.store(0);
  return nullptr;
}

void ClosePort() {
  g_receiving.store(false, std::memory_order_release);
  if (g_port.threadStarted) pthread_join(g_port.thread, nullptr);
  g_port.threadStarted = false;
  if (g_port.fd >= 0) close(g_port.fd);
  g_port.fd = -1;
  g_port.device.clear();
  g_port.baud.clear();
}

// "...open:NAME:BAUD" (the name up to the next ':' after the first one).
bool OpenPort(const std::string &text) {
  const size_t first = text.find(':');
  if (first == std::string::npos) return false;
  const size_t second = text.find(':', first + 1);
  const std::string name = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const std::string baud = second == std::string::npos ? std::string() : text.substr(second + 1);
  if (!IsPortName(name)) return false;
  ClosePort();

  const std::string path = RootedPath("/dev/" + name);
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ioctl(fd, TIOCEXCL);  // no other program opens the port while we test it
  const int reader = ConfigureRawSerialLine(fd, SpeedOf(baud)) ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (reader < 0) {
    close(fd);
    return false;
  }
  tcflush(fd, TCIOFLUSH);
  ResetReceiveIndex();
  g_receiving.store(true, std::memory_order_release);
  if (PanelStartThread(&g_port.thread, "comtest", 0, ReceiveThread,
                       reinterpret_cast<void *>(static_cast<intptr_t>(reader))) != 0) {
    g_receiving.store(false);
    close(reader);
    close(fd);
    WriteReplyf("%s", kReplyPortThreadFailed);
    return false;
  }
  g_port.threadStarted = true;
  g_port.fd = fd;
  g_port.device = name;
  g_port.baud = baud;
  WriteReplyf(kReplyPortOpened, name.c_str(), baud.c_str());
  return true;
}

// "...send:N": the first min(N, 99) bytes of 4X 8,000.
void Send(const std::string &text) {
  if (g_port.fd < 0) return;
  const size_t colon = text.find(':');
  int n = colon == std::string::npos ? 0 : atoi(text.c_str() + colon + 1);
  if (n < 0) n = 0;
  if (n > kSerialSendMax) n = kSerialSendMax;
  char bytes[kSerialSendMax + 1] = {0};
  if (n > 0) GetLocal4XBufferRegister(kSerialSendArea4X, bytes, n);
  if (n > 0) WriteWhole(g_port.fd, bytes, static_cast<size_t>(n), kSendWaitMs);
  ResetReceiveIndex();
  WriteReply(bytes, static_cast<size_t>(n));
}

}  // namespace

void SerialPortTest(const char *command) {
  const std::string text = command;
  if (text.find("open") != std::string::npos) {
    if (!OpenPort(text)) WriteReplyf("%s", kReplyPortOpenFailed);
  } else if (text.find("close") != std::string::npos) {
    ClosePort();
    WriteReplyf("%s", kReplyPortClosed);
  } else if (text.find("send") != std::string::npos) {
    Send(text);
  } else if (text.find("rs485") != std::string::npos) {
    g_rs485_enable.store(1);
  }
}

void CloseSerialTest() { ClosePort(); }

}  // namespace panel
