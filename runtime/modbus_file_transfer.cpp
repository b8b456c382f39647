// File transfer over the two private Modbus function codes.
//
// Owns: the one file being received (m_currsendfile) and the replies of the
// file action and file write requests. Never: opens a file outside the
// writable areas or through a link that leaves them, reads request bytes
// beyond the frame, or pastes request text into a shell line.
//
// File being received:
//
//     none --open(0,1,2)--> open --write--> open
//      ^                     |  \--open---> (old one closed) open
//      +--close(3), reset ---+
//
// Invariants: (1) at most one file is open; (2) it lies inside the writable
// areas; (3) it is only touched with g_fileMutex held; (4) a write never
// takes the file past its area's size cap nor the file system below its
// reserve of free space: such a write is refused whole (result 0xFF) and
// the file stays as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <modbus/modbus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/modbus_server.h"
#include "runtime/services/service_hooks.h"
#include "runtime/system_commands.h"

namespace {

// File actions.
enum FileAction : uint8_t {
  kOpenFirst = 0,  // 0, 1 and 2 all open the named file
  kOpenLast = 2,
  kClose = 3,
  kLink = 4,
  kSync = 5
};

const uint8_t kResultOk = 0;
const uint8_t kResultFailed = 0xFF;
const int kMaxPathBytes = 240;  // longest path a file open accepts

std::mutex g_fileMutex;
FILE *m_currsendfile = nullptr;  // the file being received (invariant 1)
uint64_t g_fileCap = 0;          // size cap of its area (invariant 4)

inline uint32_t Be32(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void CloseCurrentLocked() {
  if (m_currsendfile) {
    fclose(m_currsendfile);
    m_currsendfile = nullptr;
  }
}

// Request text up to its first NUL (tools pad texts to whole registers).
std::string TextOf(const uint8_t *data, int length) {
  const void *nul = memchr(data, '\0', static_cast<size_t>(length));
  size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : static_cast<size_t>(length);
  return std::string(reinterpret_cast<const char *>(data), n);
}

bool OpenFile(const std::string &panelPath) {
  std::lock_guard<std::mutex> lock(g_fileMutex);
  CloseCurrentLocked();
  std::string hostPath;
  if (panelPath.empty() || !panel::PrepareWritableFile(panelPath, &hostPath)) return false;
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  m_currsendfile = fdopen(fd, "w+b");
  if (!m_currsendfile) {
    close(fd);
    return false;
  }
  g_fileCap = panel::WritableAreaFileCap(panelPath);
  return true;
}

// Invariant 4 for count bytes at offset into the open file; prints why a
// write is refused.
bool WriteFits(uint64_t offset, uint64_t count) {
  if (offset + count > g_fileCap) {
    fprintf(stderr, "\nWarning: file transfer: %llu bytes at %llu pass the area's cap of %llu\n",
            static_cast<unsigned long long>(count), static_cast<unsigned long long>(offset),
            static_cast<unsigned long long>(g_fileCap));
    return false;
  }
  const int fd = fileno(m_currsendfile);
  struct stat st;
  struct statvfs vfs;
  if (fstat(fd, &st) != 0 || fstatvfs(fd, &vfs) != 0) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const uint64_t growth = offset + count > size ? offset + count - size : 0;
  if (growth == 0) return true;
  const uint64_t available = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
  if (growth + panel::FileAreaReserve() > available) {
    fprintf(stderr, "\nWarning: file transfer: %llu more bytes do not fit (%llu free)\n",
            static_cast<unsigned long long>(growth), static_cast<unsigned long long>(available));
    return false;
  }
  return true;
}

bool MakeLink(const std::string &text) {
  size_t space = text.find(' ');
  if (space == std::string::npos) return false;
  std::string target = text.substr(0, space);
  std::string linkName = text.substr(space + 1);
  if (emc_run_cmd2(EMC_LINK, target.c_str(), linkName.c_str()) != 0) return false;
  emc_run_cmd(EMC_SYNC, nullptr);
  return true;
}

int ReplyMalformed(modbus_t *ctx, const uint8_t *request) {
  return modbus_reply_exception(ctx, request, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE) < 0 ? -1 : 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int ResetModbusFileTransfer(void) {
  std::lock_guard<std::mutex> lock(g_fileMutex);
  CloseCurrentLocked();
  return 0;
}

// PDU: code, action, further byte, L, L data bytes.
// Reply payload: action, further byte, result.
int onModbusFileAction(modbus_t *ctx, const uint8_t *request, int length, int headerLength) {
  const uint8_t *pdu = request + headerLength;
  const int pduLength = length - headerLength;
  if (pduLength < 4 || pduLength != 4 + pdu[3]) return ReplyMalformed(ctx, request);
  const uint8_t action = pdu[1];
  const int dataLength = pdu[3];
  const uint8_t *data = pdu + 4;

  bool ok = false;
  if (action >= kOpenFirst && action <= kOpenLast) {
    ok = dataLength >= 1 && dataLength <= kMaxPathBytes && OpenFile(TextOf(data, dataLength));
  } else if (action == kClose) {
    ResetModbusFileTransfer();
    ok = true;
  } else if (action == kLink) {
    ok = MakeLink(TextOf(data, dataLength));
  } else if (action == kSync) {
    emc_run_cmd(EMC_SYNC, nullptr);
    emc_run_cmd(EMC_SYNC, nullptr);
    ok = true;
  }
  const uint8_t payload[3] = {action, pdu[2], ok ? kResultOk : kResultFailed};
  return modbus_reply_raw_result(ctx, request, length, payload, sizeof payload) < 0 ? -1 : 0;
}

// PDU: code, one byte, 32-bit big-endian offset, N, N data bytes.
// Reply payload: the five bytes after the code, then the low byte of the
// number of bytes written (0xFF: nothing written).
int onModbusFileWrite(modbus_t *ctx, const uint8_t *request, int length, int headerLength) {
  const uint8_t *pdu = request + headerLength;
  const int pduLength = length - headerLength;
  if (pduLength < 7 || pduLength != 7 + pdu[6]) return ReplyMalformed(ctx, request);
  const uint32_t offset = Be32(pdu + 2);
  const size_t count = pdu[6];

  int written = -1;
  {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    if (m_currsendfile && WriteFits(offset, count) &&
        fseeko(m_currsendfile, static_cast<off_t>(offset), SEEK_SET) == 0) {
      size_t n = fwrite(pdu + 7, 1, count, m_currsendfile);
      // Flushed at once: the tool closes or reboots whenever it likes.
      if (fflush(m_currsendfile) == 0 && n == count) written = static_cast<int>(n);
    }
  }
  uint8_t payload[6];
  memcpy(payload, pdu + 1, 5);
  payload[5] = static_cast<uint8_t>(written & 0xFF);
  return modbus_reply_raw_result(ctx, request, length, payload, sizeof payload) < 0 ? -1 : 0;
}
