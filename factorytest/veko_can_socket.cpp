// Raw SocketCAN access for the CAN page. Every step of opening is checked,
// and a socket that failed halfway is closed, so the caller gets either a
// bound socket or -1 and a reason.
#include "veko_can_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// VekoSetCanOpener replaces it; while it is empty VekoOpenCanSocket opens real sockets.
VekoCanOpener g_opener;  // empty: real sockets

// Encode and decode copy whole can_frame structs, so the wire size must match kVekoCanFrameSize.
static_assert(sizeof(can_frame) == kVekoCanFrameSize, "classic CAN frame is 16 bytes");

// Reads errno, so it must run right after the failing call, before close or anything else can
// change errno.
QString Failure(const char* step) {
  return QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromLocal8Bit(strerror(errno)));
}

int OpenRealCanSocket(const QString& ifname, QString* error) {
  const QByteArray name = ifname.toLocal8Bit();
  // The name must be non-empty and shorter than IFNAMSIZ, e.g. at most 15 bytes when IFNAMSIZ is
  // 16, so the zeroed ifr_name keeps its terminating zero.
  if (name.isEmpty() || name.size() >= IFNAMSIZ) {
    *error = QStringLiteral("bad interface name");
    return -1;
  }
  const int fd = socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
  if (fd < 0) {
    *error = Failure("socket");
    return -1;
  }
  ifreq request{};
  memcpy(request.ifr_name, name.constData(), static_cast<size_t>(name.size()));
  sockaddr_can address{};
  address.can_family = AF_CAN;
  const char* failedStep = nullptr;
  if (ioctl(fd, SIOCGIFINDEX, &request) < 0) {
    failedStep = "interface lookup";
  } else {
    address.can_ifindex = request.ifr_ifindex;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) < 0)
      failedStep = "bind";
    else if (fcntl(fd, F_SETFL, O_NONBLOCK) < 0)
      failedStep = "non-blocking mode";
  }
  // The reason is built before close, so errno still belongs to the failed step.
  if (failedStep) {
    *error = Failure(failedStep);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

QByteArray VekoEncodeCanFrame(const VekoCanFrame& frame) {
  can_frame raw{};
  raw.can_id = frame.id;
  // Id and length are copied without any range check.
  raw.can_dlc = frame.length;
  // All 8 data bytes are copied, whatever the length says.
  memcpy(raw.data, frame.data, sizeof(raw.data));
  return QByteArray(reinterpret_cast<const char*>(&raw), static_cast<int>(sizeof(raw)));
}

bool VekoDecodeCanFrame(const QByteArray& bytes, VekoCanFrame* frame) {
  // Anything other than exactly 16 bytes returns false and leaves the frame untouched.
  if (bytes.size() != kVekoCanFrameSize) return false;
  can_frame raw{};
  memcpy(&raw, bytes.constData(), sizeof(raw));
  frame->id = raw.can_id;
  frame->length = raw.can_dlc;
  memcpy(frame->data, raw.data, sizeof(frame->data));
  return true;
}

int VekoOpenCanSocket(const QString& ifname, QString* error) {
  QString ignored;
  // A null error pointer is allowed; messages then go to a local string.
  if (!error) error = &ignored;
  error->clear();
  // An installed opener takes over completely; the real path is skipped.
  if (g_opener) return g_opener(ifname, error);
  return OpenRealCanSocket(ifname, error);
}

VekoCanOpener VekoSetCanOpener(VekoCanOpener opener) {
  // The previous opener is returned so the caller can restore it.
  VekoCanOpener previous = std::move(g_opener);
  g_opener = std::move(opener);
  return previous;
}
