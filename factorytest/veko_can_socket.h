// The CAN seam: opening a raw SocketCAN socket, and the classic 16-byte
// frame read from and written to it. Tests replace the opener with one that
// hands out one end of a socket pair (this machine may have no CAN support).
#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

// Size of a classic CAN frame on a raw socket.
constexpr int kVekoCanFrameSize = 16;
constexpr uint32_t kVekoCanExtendedFlag = 0x80000000u;

struct VekoCanFrame {
  uint32_t id = 0;       // identifier with flags (bit 31: extended frame)
  uint8_t length = 0;    // data length code
  uint8_t data[8] = {};  // data bytes
};

// The 16 bytes of frame as the socket carries them (identifier in host order,
// length code, three reserved zero bytes, eight data bytes).
QByteArray VekoEncodeCanFrame(const VekoCanFrame& frame);
// The frame in bytes; false when bytes is not one whole frame.
bool VekoDecodeCanFrame(const QByteArray& bytes, VekoCanFrame* frame);

// Opens a raw CAN socket bound to interface ifname, non-blocking. Result:
// the descriptor, or -1 with *error saying what failed.
int VekoOpenCanSocket(const QString& ifname, QString* error);

using VekoCanOpener = std::function<int(const QString& ifname, QString* error)>;
// Installs opener (an empty one restores real sockets); returns the previous.
VekoCanOpener VekoSetCanOpener(VekoCanOpener opener);
