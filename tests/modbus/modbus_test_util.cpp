/*
 * Test helpers for the Modbus server: locked access to the shared image, a fixture that starts the
 * server and finds its port, a raw socket client and request builders. The fixture sets
 * PANEL_MODBUS_PORT to 0 before starting the server, then polls until the server reports a
 * positive bound port. NewClient and RawClient both connect to that loopback port. RawClient reads
 * the 7-byte MBAP header first and then as many bytes as its length field names. Frame wraps the
 * PDUs that FileActionPdu and FileWritePdu build, and PduOf strips the header from a reply.
 */
#include "tests/modbus/modbus_test_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "runtime/modbus_server.h"
#include "runtime/registers.h"

namespace modbustest {

namespace {
// Safety limit for waits on the server; never an expectation about speed.
const int kWaitLimitMs = 10000;

// Byte by byte: g++ 12 warns falsely about vector::insert of small vectors.
void Append(Bytes &to, const void *data, size_t n) {
  to.reserve(to.size() + n);
  for (size_t i = 0; i < n; ++i) to.push_back(static_cast<const uint8_t *>(data)[i]);
}
}  // namespace

// The server writes the image under the image lock; so do the tests.
uint16_t ImageWord(int areaAt, int n) {
  LocalImageLock();
  // Register n is stored low byte first at areaAt + 2n; for example, holding register 3 spans
  // bytes 20518 and 20519.
  const uint8_t *p = gLocalModbusData + areaAt + 2 * n;
  uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
  LocalImageUnlock();
  return v;
}

void SetImageWord(int areaAt, int n, uint16_t v) {
  LocalImageLock();
  uint8_t *p = gLocalModbusData + areaAt + 2 * n;
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
  LocalImageUnlock();
}

uint8_t ImageByte(int at) {
  LocalImageLock();
  uint8_t v = gLocalModbusData[at];
  LocalImageUnlock();
  return v;
}

void SetImageByte(int at, uint8_t v) {
  LocalImageLock();
  gLocalModbusData[at] = v;
  LocalImageUnlock();
}

int WaitForBoundPort() {
  // Polls every 10 ms for up to 1000 tries. If no port appears it returns 0, and port_ then stays
  // 0.
  for (int waited = 0; waited < kWaitLimitMs; waited += 10) {
    int port = modbus_tcp_bound_port();
    if (port > 0) return port;
    usleep(10000);
  }
  return 0;
}

ServerFixtureBase::ServerFixtureBase() {
  // The variable must be set before InitLocalModbus so that the server sees it; the last argument
  // 1 overwrites any existing value.
  setenv("PANEL_MODBUS_PORT", "0", 1);
  for (const char *folder : {"/var/setting/hmi", "/var/setting/system", "/usr/local", "/media/sdcard",
                             "/extp/sqlite_db"}) {
    std::filesystem::create_directories(root_.At(folder));
  }
  if (InitLocalModbus() == 0) port_ = WaitForBoundPort();
}

ServerFixtureBase::~ServerFixtureBase() { DestoryLocalModbus(); }

modbus_t *ServerFixtureBase::NewClient() const {
  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port_);
  if (!ctx) return nullptr;
  // A 10-second response timeout, the same as kWaitLimitMs.
  modbus_set_response_timeout(ctx, 10, 0);
  if (modbus_connect(ctx) != 0) {
    modbus_free(ctx);
    return nullptr;
  }
  return ctx;
}

RawClient::RawClient(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure fd_ is set to -1, so connected() returns false and the destructor closes nothing.
  if (connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  int one = 1;
  // Turns off batching so that small request frames go out at once; the result of setsockopt is
  // ignored.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawClient::~RawClient() {
  if (fd_ >= 0) close(fd_);
}

bool RawClient::Send(const Bytes &bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE; the
    // loop also covers partial sends.
    ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool RawClient::ReadExact(uint8_t *out, size_t n) {
  size_t got = 0;
  while (got < n) {
    pollfd p{fd_, POLLIN, 0};
    // Each wait is limited separately. A timeout, an error, or a recv of 0 (peer closed) all fail.
    if (poll(&p, 1, kWaitLimitMs) <= 0) return false;
    ssize_t r = recv(fd_, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

Bytes RawClient::ReadFrame() {
  uint8_t header[7];
  if (fd_ < 0 || !ReadExact(header, sizeof header)) return {};
  // The MBAP length counts the unit id plus the PDU, and the unit id is already in the header. So
  // a length of 6 means 5 more bytes and a 12-byte frame.
  size_t length = (header[4] << 8) | header[5];
  Bytes frame(header, header + 7);
  if (length < 1) return frame;
  frame.resize(7 + length - 1);
  if (!ReadExact(frame.data() + 7, length - 1)) return {};
  return frame;
}

bool RawClient::ClosedByServer() {
  pollfd p{fd_, POLLIN, 0};
  // A timeout returns false, so a silent but open connection does not count as closed. Only a recv
  // of 0 (orderly close) returns true.
  if (poll(&p, 1, kWaitLimitMs) <= 0) return false;
  uint8_t byte;
  return recv(fd_, &byte, 1, 0) == 0;
}

Bytes Frame(const Bytes &pdu, uint16_t tid) {
  // Big-endian transaction id, protocol id 0, length equal to the PDU size plus 1 for unit id 1; a
  // 5-byte PDU gives length 6.
  Bytes f = {static_cast<uint8_t>(tid >> 8), static_cast<uint8_t>(tid & 0xFF), 0, 0,
             static_cast<uint8_t>((pdu.size() + 1) >> 8), static_cast<uint8_t>((pdu.size() + 1) & 0xFF), 1};
  Append(f, pdu.data(), pdu.size());
  return f;
}

Bytes FileActionPdu(uint8_t action, const std::string &data, uint8_t extra) {
  Bytes pdu = {MODBUS_FC_FILE_ACTION, action, extra, static_cast<uint8_t>(data.size())};
  Append(pdu, data.data(), data.size());
  return pdu;
}

Bytes FileWritePdu(uint32_t offset, const Bytes &data, uint8_t extra) {
  // The offset is big-endian: 0x01020304 becomes 01 02 03 04.
  Bytes pdu = {MODBUS_FC_FILE_WRITE,
               extra,
               static_cast<uint8_t>(offset >> 24),
               static_cast<uint8_t>(offset >> 16),
               static_cast<uint8_t>(offset >> 8),
               static_cast<uint8_t>(offset),
               static_cast<uint8_t>(data.size())};
  Append(pdu, data.data(), data.size());
  return pdu;
}

// A frame of 7 bytes or fewer yields an empty PDU.
Bytes PduOf(const Bytes &frame) { return frame.size() > 7 ? Bytes(frame.begin() + 7, frame.end()) : Bytes(); }

}  // namespace modbustest
