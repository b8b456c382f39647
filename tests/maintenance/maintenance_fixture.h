// A running register image and Modbus server in a temporary root, the
// co-processor port as a pseudo-terminal, the fake clock in UTC, and helpers
// to read the reply area and convert expected texts to GBK with iconv.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "runtime/maintenance.h"
#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "tests/maintenance/pty_port.h"
#include "tests/modbus/modbus_test_util.h"
#include "tests/support/fake_clock.h"

namespace paneltest {

// Text in the GBK encoding, converted by glibc iconv (the oracle).
inline std::string Gbk(const std::string &utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == (iconv_t)-1) return "<no iconv>";
  std::string out(utf8.size() * 2 + 8, '\0');
  char *in = const_cast<char *>(utf8.data());
  size_t inLeft = utf8.size();
  char *o = &out[0];
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (rc == (size_t)-1) return "<bad text>";
  out.resize(out.size() - outLeft);
  return out;
}

inline time_t UtcTime(int y, int mo, int d, int h, int mi, int s) {
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return timegm(&t);
}

class MaintenanceFixture : public ::testing::Test, protected modbustest::ServerFixtureBase {
 protected:
  MaintenanceFixture() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void SetUp() override {
    ASSERT_GT(port(), 0);
    root().WriteFile("/etc/hostname", "panel\n");  // a root has its /etc
    coprocessor_ = std::make_unique<PtyPort>(root().path(), COPROCESSOR_PORT);
    ASSERT_TRUE(coprocessor_->ok());
  }
  void TearDown() override { Run("comclose"); }  // the serial test ends with its port

  int Run(const std::string &text, int swapped = 0) {
    return onHMIDebugCommand(text.data(), static_cast<int>(text.size()), swapped);
  }
  // The reply area's 200 bytes.
  std::string ReplyArea() const {
    std::string area(200, '\0');
    GetLocal3XBufferRegister(8000, &area[0], 200);  // under the image lock: threads write it
    return area;
  }
  // The reply text, up to its NUL.
  std::string Reply() const {
    std::string area = ReplyArea();
    return area.substr(0, area.find('\0'));
  }
  // The text with the two bytes of every 16-bit word exchanged: what the
  // interpreter calls register order (an odd text gets a NUL first).
  static std::string RegisterOrder(std::string text) {
    if (text.size() % 2) text += '\0';
    for (size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
    return text;
  }
  void WriteCommandText(const std::string &bytes) {
    std::string block(200, '\0');
    memcpy(&block[0], bytes.data(), std::min<size_t>(bytes.size(), 200));
    SetLocal4XBufferRegister(9800, block.data(), 200);
  }
  int Coil() const { return GetLocal0XRegister(8226); }

  FakeClock clock_{1000000, 1767225600000LL};
  std::unique_ptr<PtyPort> coprocessor_;
};

}  // namespace paneltest
