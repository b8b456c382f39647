// libFuzzer target for the request dispatch: every input becomes the PDU of
// one complete frame handed to onModbusMessage, with the file-transfer and
// register code built in and the rest of the runtime stubbed. Replies go to
// one end of a socket pair and are drained. Commands are recorded, never run;
// files land in a temporary PANEL_ROOT.
#include <fcntl.h>
#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/modbus_server.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"

// ---- Stubs for the parts of the runtime the dispatch calls ----------------
static unsigned char g_image[LOCAL_IMAGE_BYTES];
static modbus_mapping_t g_map;
PANEL_API unsigned char *gLocalModbusData = g_image;
PANEL_API struct _modbus_mapping_t *m_modbus_map = &g_map;
PANEL_EXTERN_C PANEL_API void LocalImageLock(void) {}
PANEL_EXTERN_C PANEL_API void LocalImageUnlock(void) {}
PANEL_EXTERN_C PANEL_API int SaveLocalModbus(void) { return 0; }
PANEL_EXTERN_C PANEL_API int notify_register_changed(int, int, int, int) { return 0; }
PANEL_EXTERN_C PANEL_API int onHMIDebugCommand(const char *text, int length, int) {
  // Touch every byte the dispatch claims to hand over.
  volatile unsigned sum = 0;
  for (int i = 0; i < length; ++i) sum += static_cast<unsigned char>(text[i]);
  return length >= 4 && length <= 256 ? 1 : -1;
}
PANEL_EXTERN_C PANEL_API int HMIStop(void) { return 1; }
PANEL_EXTERN_C PANEL_API int SetLocal4X16Register(int i, int v) {
  if (i < 0 || i >= LOCAL_AREA_ELEMENTS) return 0;
  const uint16_t w = static_cast<uint16_t>(v);
  memcpy(g_image + LOCAL_4X_BYTE_OFFSET + 2 * i, &w, 2);
  return 2;
}
namespace panel {
void NoteLocalWrite(int, int, int) {}
}  // namespace panel

namespace {

int RecordOnly(void *, const char *, char *out, size_t n) {
  if (out && n) out[0] = '\0';
  return 0;
}

struct Harness {
  Harness() {
    g_map.nb_bits = g_map.nb_input_bits = g_map.nb_registers = g_map.nb_input_registers = LOCAL_AREA_ELEMENTS;
    g_map.tab_bits = g_image + LOCAL_0X_BYTE_OFFSET;
    g_map.tab_input_bits = g_image + LOCAL_1X_BYTE_OFFSET;
    g_map.tab_registers = reinterpret_cast<uint16_t *>(g_image + LOCAL_4X_BYTE_OFFSET);
    g_map.tab_input_registers = reinterpret_cast<uint16_t *>(g_image + LOCAL_3X_BYTE_OFFSET);
    // Inputs create many small files: a memory file system when there is one.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                             : std::filesystem::temp_directory_path();
    std::string dir = (base / "panelfuzz-XXXXXX").string();
    root = mkdtemp(dir.data());
    for (const char *f : {"/var/setting/hmi", "/usr/local", "/media/sdcard", "/extp/sqlite_db"}) {
      std::filesystem::create_directories(root + f);
    }
    PanelSetRoot(root.c_str());
    PanelSetCommandHook(RecordOnly, nullptr);
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    fcntl(sv[0], F_SETFL, O_NONBLOCK);
    fcntl(sv[1], F_SETFL, O_NONBLOCK);
    ctx = modbus_new_tcp("127.0.0.1", 0);
    modbus_set_socket(ctx, sv[0]);
  }
  ~Harness() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Drain() {
    char buf[4096];
    while (read(sv[1], buf, sizeof buf) > 0) {
    }
  }
  std::string root;
  int sv[2];
  modbus_t *ctx;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Harness h;
  if (size < 1 || size > MODBUS_MAX_PDU_LENGTH) return 0;
  // The frame exactly as the connection code hands it over: a buffer of
  // just the frame's bytes, so any read past it is caught.
  const size_t frameLength = 7 + size;
  uint8_t *frame = static_cast<uint8_t *>(malloc(frameLength));
  frame[0] = 0x12;
  frame[1] = 0x34;
  frame[2] = 0;
  frame[3] = 0;
  frame[4] = static_cast<uint8_t>((size + 1) >> 8);
  frame[5] = static_cast<uint8_t>((size + 1) & 0xFF);
  frame[6] = 1;
  memcpy(frame + 7, data, size);
  onModbusMessage(h.ctx, frame, static_cast<int>(frameLength), 7);
  free(frame);
  h.Drain();
  return 0;
}
