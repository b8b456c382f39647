// Modbus TCP server thread.
//
// Owns: the listening socket on 127.0.0.1, the client connections, the
// framing of requests by their MBAP length and the thread's life. Never:
// binds anything but the loopback address, blocks on one client while others
// wait, or hands an incomplete or oversized frame to the dispatch.
//
// Connection:
//
//   accepted --bytes--> collecting --frame complete--> dispatch --+
//      ^                    ^                                     |
//      |                    +--------- reply sent, rest kept -----+
//      +-- closed on: peer close, read error, bad MBAP header, dispatch -1,
//          eviction (idle for kIdleLimitMs, or all slots busy: the one idle
//          longest goes), server stop
//
// Invariants: (1) a connection's buffer holds at most one frame's worth
// (260 bytes) and begins at a frame boundary; (2) the dispatch only sees
// whole frames whose MBAP length lies within 2..254; (3) every socket is
// non-blocking, so a client that stops reading is dropped, never waited for.
#include <arpa/inet.h>
#include <fcntl.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/modbus_server.h"
#include "runtime/platform/seams.h"

PANEL_API int m_runtype = 0;
PANEL_API int m_tcpthread_status = 0;

namespace {

const int kMaxConnections = 8;          // local tools served at once
const int kListenBacklog = 4;
const int kPollMs = 1000;               // longest wait; a stop wakes it at once
const uint64_t kIdleLimitMs = 60000;    // a client silent this long is closed
const unsigned kListenRetryMs = 1000;   // pause after a failed listen
const int kMbapBytes = 7;               // transaction, protocol, length, unit
const int kMinMbapLength = 2;           // unit + function code
const int kMaxMbapLength = MODBUS_TCP_MAX_ADU_LENGTH - 6;

struct Connection {
  int fd = -1;                               // non-blocking client socket
  uint8_t buf[MODBUS_TCP_MAX_ADU_LENGTH];    // request bytes (invariant 1)
  int used = 0;                              // bytes held in buf
  uint64_t lastActiveMs = 0;                 // for eviction when full
};

pthread_t g_thread;
bool g_threadStarted = false;     // g_thread is joinable
int g_wakePipe[2] = {-1, -1};     // a byte in it wakes the thread to see the run flag
std::atomic<int> g_boundPort{0};  // published for local tools and tests

bool Running() { return __atomic_load_n(&m_runtype, __ATOMIC_ACQUIRE) != 0; }

// Waits up to ms, returning early when a stop is requested.
void SleepWhileRunning(unsigned ms) {
  pollfd wake{g_wakePipe[0], POLLIN, 0};
  if (Running()) poll(&wake, 1, static_cast<int>(ms));
}

void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int ListenOnce(modbus_t *ctx) {
  int fd = modbus_tcp_listen(ctx, kListenBacklog);
  if (fd < 0) return -1;
  SetNonBlocking(fd);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0) g_boundPort = ntohs(addr.sin_port);
  return fd;
}

// Processes every whole frame held by c. False: close the connection.
bool DispatchFrames(modbus_t *ctx, Connection &c) {
  const int headerLength = modbus_get_header_length(ctx);
  int start = 0;
  bool keep = true;
  while (keep && c.used - start >= kMbapBytes) {
    const uint8_t *frame = c.buf + start;
    const int protocol = (frame[2] << 8) | frame[3];
    const int mbapLength = (frame[4] << 8) | frame[5];
    if (protocol != 0 || mbapLength < kMinMbapLength || mbapLength > kMaxMbapLength) return false;
    const int frameLength = 6 + mbapLength;
    if (c.used - start < frameLength) break;
    modbus_set_socket(ctx, c.fd);
    keep = onModbusMessage(ctx, frame, frameLength, headerLength) >= 0;
    start += frameLength;
  }
  if (start > 0) {
    memmove(c.buf, c.buf + start, static_cast<size_t>(c.used - start));
    c.used -= start;
  }
  return keep;
}

// Reads what c has sent and serves it. False: close the connection.
bool ServeReadable(modbus_t *ctx, Connection &c) {
  ssize_t got = recv(c.fd, c.buf + c.used, sizeof c.buf - static_cast<size_t>(c.used), 0);
  if (got == 0) return false;
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  c.used += static_cast<int>(got);
  c.lastActiveMs = PanelMonotonicMs();
  return DispatchFrames(ctx, c);
}

void CloseConnection(std::vector<Connection> &conns, size_t i) {
  close(conns[i].fd);
  conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
}

void AcceptClients(int listenFd, std::vector<Connection> &conns) {
  for (;;) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN: nobody else waiting
    if (conns.size() >= static_cast<size_t>(kMaxConnections)) {
      size_t idlest = 0;
      for (size_t i = 1; i < conns.size(); ++i) {
        if (conns[i].lastActiveMs < conns[idlest].lastActiveMs) idlest = i;
      }
      CloseConnection(conns, idlest);
    }
    Connection c;
    c.fd = fd;
    c.lastActiveMs = PanelMonotonicMs();
    conns.push_back(c);
  }
}

// Closes every connection that has sent nothing for the idle limit, so a
// tool that vanished without closing does not hold a slot (or a half
// frame) for ever.
void EvictIdle(std::vector<Connection> &conns) {
  const uint64_t now = PanelMonotonicMs();
  for (size_t i = conns.size(); i-- > 0;)
    if (now >= conns[i].lastActiveMs && now - conns[i].lastActiveMs >= kIdleLimitMs) CloseConnection(conns, i);
}

// Serves clients on listenFd until the run flag clears or the listening
// socket fails.
void ServeClients(modbus_t *ctx, int listenFd) {
  std::vector<Connection> conns;
  std::vector<pollfd> fds;
  while (Running()) {
    fds.clear();
    fds.push_back({g_wakePipe[0], POLLIN, 0});
    fds.push_back({listenFd, POLLIN, 0});
    for (const Connection &c : conns) fds.push_back({c.fd, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), kPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      EvictIdle(conns);
      continue;
    }
    // Connections first (fds[2 + i] is conns[i] until conns changes).
    for (size_t i = conns.size(); i-- > 0;) {
      short ev = fds[i + 2].revents;
      if (!ev) continue;
      bool keep = (ev & POLLIN) ? ServeReadable(ctx, conns[i]) : false;
      if (!keep) CloseConnection(conns, i);
    }
    if (fds[1].revents & (POLLERR | POLLNVAL)) break;
    if (fds[1].revents & POLLIN) AcceptClients(listenFd, conns);
    EvictIdle(conns);
  }
  for (Connection &c : conns) close(c.fd);
  modbus_set_socket(ctx, -1);
}

void *modbus_tcp_thread(void *) {
  __atomic_store_n(&m_tcpthread_status, 1, __ATOMIC_RELEASE);
  const int port = PanelModbusPort();
  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  if (!ctx) {
    fprintf(stderr, "\nError: modbus_tcp_thread>>> no context for port %d\n", port);
  }
  // Requests are checked before libmodbus answers them, so its exception
  // path (pause for the response timeout, then flush) is never meant to run;
  // should it run anyway, the pause is short.
  if (ctx) modbus_set_response_timeout(ctx, 0, 1000);
  bool reported = false;
  while (ctx && Running()) {
    int listenFd = ListenOnce(ctx);
    if (listenFd < 0) {
      if (!reported) fprintf(stderr, "\nWarning: modbus_tcp_thread>>> listen on 127.0.0.1:%d: %s; retrying\n",
                             port, strerror(errno));
      reported = true;
      SleepWhileRunning(kListenRetryMs);
      continue;
    }
    reported = false;
    ServeClients(ctx, listenFd);
    close(listenFd);
    g_boundPort = 0;
  }
  if (ctx) modbus_free(ctx);
  ResetModbusFileTransfer();  // nobody can finish or close it any more
  __atomic_store_n(&m_tcpthread_status, 0, __ATOMIC_RELEASE);
  return nullptr;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int create_modbus_tcp_thread(void) {
  if (g_threadStarted) return -1;
  if (pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    perror("modbus_tcp_thread_createerror ");
    return -1;
  }
  if (PanelStartThread(&g_thread, "modbus_tcp", 0, modbus_tcp_thread, nullptr) != 0) {
    perror("modbus_tcp_thread_createerror ");
    close(g_wakePipe[0]);
    close(g_wakePipe[1]);
    g_wakePipe[0] = g_wakePipe[1] = -1;
    return -1;
  }
  g_threadStarted = true;
  return 0;
}

int stop_modbus_tcp_thread(void) {
  __atomic_store_n(&m_runtype, 0, __ATOMIC_RELEASE);
  if (g_threadStarted) {
    const char wake = 1;
    ssize_t ignored = write(g_wakePipe[1], &wake, 1);
    (void)ignored;  // a full pipe already wakes the thread
    pthread_join(g_thread, nullptr);
    g_threadStarted = false;
    close(g_wakePipe[0]);
    close(g_wakePipe[1]);
    g_wakePipe[0] = g_wakePipe[1] = -1;
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API int modbus_tcp_bound_port(void) { return g_boundPort.load(); }
