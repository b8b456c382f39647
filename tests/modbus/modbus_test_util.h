// Shared pieces of the Modbus server tests: a running server on a free
// loopback port inside a temporary PANEL_ROOT, a raw socket client and frame
// builders. Addresses and expected layouts live here once.
#pragma once

#include <modbus/modbus.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/command_recorder.h"
#include "tests/support/temp_root.h"

namespace modbustest {

using Bytes = std::vector<uint8_t>;

// Byte offsets of the four areas in the local image.
constexpr int kCoilsAt = 0;
constexpr int kInputsAt = 10256;
constexpr int kHoldingAt = 20512;
constexpr int kInputRegsAt = 41024;
constexpr int kAreaElements = 10256;

// 16-bit register n of an area read straight from the image (little-endian).
uint16_t ImageWord(int areaAt, int n);
void SetImageWord(int areaAt, int n, uint16_t v);
uint8_t ImageByte(int at);
void SetImageByte(int at, uint8_t v);

// Starts the image and its server in a fresh PANEL_ROOT (with the writable
// areas created) and waits until the server listens; stops it afterwards.
class ServerFixtureBase {
 public:
  ServerFixtureBase();
  ~ServerFixtureBase();
  int port() const { return port_; }
  const paneltest::TempRoot &root() const { return root_; }
  paneltest::CommandRecorder &commands() { return commands_; }
  // A connected libmodbus client (caller frees with modbus_close/modbus_free).
  modbus_t *NewClient() const;

 private:
  paneltest::TempRoot root_;
  paneltest::CommandRecorder commands_;
  int port_ = 0;
};

// Waits up to a generous limit for the server to publish a port; 0 if not.
int WaitForBoundPort();

// A plain TCP client speaking raw bytes.
class RawClient {
 public:
  explicit RawClient(int port);
  ~RawClient();
  RawClient(const RawClient &) = delete;
  RawClient &operator=(const RawClient &) = delete;
  bool connected() const { return fd_ >= 0; }
  bool Send(const Bytes &bytes);
  // Reads one reply frame (MBAP length decides its size). Empty when the
  // server closed the connection or nothing arrived within the safety limit.
  Bytes ReadFrame();
  // True when the server has closed the connection (read returns 0).
  bool ClosedByServer();

 private:
  bool ReadExact(uint8_t *out, size_t n);
  int fd_ = -1;
};

// A request frame: MBAP header (transaction tid, unit 1) around the PDU.
Bytes Frame(const Bytes &pdu, uint16_t tid = 1);
// PDU of a file action: code 0x64, action, extra byte, length, data.
Bytes FileActionPdu(uint8_t action, const std::string &data, uint8_t extra = 0x5A);
// PDU of a file write: code 0x66, extra byte, 32-bit offset, count, data.
Bytes FileWritePdu(uint32_t offset, const Bytes &data, uint8_t extra = 0x11);
// The PDU of a reply frame (everything after the 7-byte MBAP header).
Bytes PduOf(const Bytes &frame);

}  // namespace modbustest
