// The serial-port test commands on pseudo-terminals.
//
// Case groups:
//  1. "open" sets the port raw, 8N1, at the speed of the baud table
//     (checked with tcgetattr) and replies with name and baud.
//  2. Port names other than one plain name under /dev/ are refused.
//  3. "send" sends the first min(n, 99) bytes of 4X 8,000 and shows them.
//  4. The receive thread shows what arrives in 3X 8,100, wrapping at 100
//     bytes without ever writing past the 101-byte area.
//  5. "close" ends the test; nothing is sent afterwards.
#include <termios.h>

#include <chrono>
#include <thread>

#include "tests/maintenance/maintenance_fixture.h"

namespace paneltest {
namespace {

class SerialTest : public MaintenanceFixture {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
    port_ = std::make_unique<PtyPort>(root().path(), "/dev/ttyS3");
    ASSERT_TRUE(port_->ok());
  }
  // The receive area's first n bytes.
  std::string Received(size_t n) const {
    std::string bytes(n, '\0');
    GetLocal3XBufferRegister(8100, &bytes[0], static_cast<int>(n));  // the receive thread writes it
    return bytes;
  }
  // Waits (bounded) until the receive area starts with `bytes`.
  bool WaitReceived(const std::string &bytes) const {
    for (int i = 0; i < 2000; ++i) {
      if (Received(bytes.size()) == bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  std::unique_ptr<PtyPort> port_;
};

struct BaudCase {
  const char *text;
  speed_t speed;
};

TEST_F(SerialTest, open_applies_the_baud_table) {
  const BaudCase cases[] = {{"2400", B2400},     {"4800", B4800},   {"19200", B19200}, {"38400", B38400},
                            {"57600", B57600},   {"115200", B115200}, {"9600", B9600},  {"1000", B9600},
                            {"", B9600},         {"abc", B9600}};
  for (const BaudCase &c : cases) {
    ASSERT_EQ(1, Run(std::string("comopen:ttyS3:") + c.text));
    EXPECT_EQ(Gbk(std::string("打开ttyS3串口成功,baud:") + c.text + "！"), Reply()) << c.text;
    termios tio{};
    ASSERT_EQ(0, tcgetattr(port_->slave(), &tio));
    EXPECT_EQ(c.speed, cfgetospeed(&tio)) << c.text;
    EXPECT_EQ(c.speed, cfgetispeed(&tio)) << c.text;
    EXPECT_EQ(static_cast<tcflag_t>(CS8), tio.c_cflag & CSIZE);
    EXPECT_EQ(0u, tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_EQ(0u, tio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(0u, tio.c_iflag & (IXON | IXOFF | ICRNL));
    EXPECT_EQ(0u, tio.c_oflag & OPOST);
    EXPECT_EQ(0, tio.c_cc[VMIN]);
    EXPECT_EQ(0, tio.c_cc[VTIME]);
  }
}

TEST_F(SerialTest, port_names_stay_under_dev) {
  root().WriteFile("/etc/secret", "x");
  root().WriteFile("/dev/plainfile", "x");
  const char *refused[] = {"comopen:../etc/secret:9600", "comopen:pts/0:9600", "comopen::9600",
                           "comopen:.hidden:9600",       "comopen:ttyS9:9600", "comopen:plainfile:9600",
                           "comopen",                    "comopen:tty S3:9600"};
  for (const char *text : refused) {
    ASSERT_EQ(1, Run(text));
    EXPECT_EQ(Gbk("打开串口失败!"), Reply()) << text;
  }
}

TEST_F(SerialTest, send_takes_the_first_bytes_of_4x_8000) {
  std::string data;
  for (int i = 0; i < 120; ++i) data += static_cast<char>('!' + i % 90);
  SetLocal4XBufferRegister(8000, data.data(), static_cast<int>(data.size()));
  ASSERT_EQ(1, Run("comopen:ttyS3:115200"));
  ASSERT_EQ(1, Run("comsend:10"));
  EXPECT_EQ(data.substr(0, 10), port_->Read(10));
  EXPECT_EQ(data.substr(0, 10), Reply());
  ASSERT_EQ(1, Run("comsend:150"));
  EXPECT_EQ(data.substr(0, 99), port_->Read(99));
  EXPECT_EQ(data.substr(0, 99), Reply());
  EXPECT_EQ("", port_->Drain());
}

TEST_F(SerialTest, receive_shows_what_arrives) {
  ASSERT_EQ(1, Run("comopen:ttyS3:9600"));
  ASSERT_TRUE(port_->Send("hello"));
  EXPECT_TRUE(WaitReceived(std::string("hello\0", 6)));
  ASSERT_TRUE(port_->Send(" you"));
  EXPECT_TRUE(WaitReceived(std::string("hello you\0", 10)));
  ASSERT_EQ(1, Run("comsend:0"));  // a send starts the buffer again
  ASSERT_TRUE(port_->Send("AB"));
  EXPECT_TRUE(WaitReceived(std::string("AB\0", 3)));
}

TEST_F(SerialTest, receive_wraps_at_100_bytes_and_stays_in_its_area) {
  const std::string sentinel = "SENTINEL";
  SetLocal3XBufferRegister(8151, sentinel.data(), static_cast<int>(sentinel.size()));
  ASSERT_EQ(1, Run("comopen:ttyS3:9600"));
  std::string stream;
  for (int i = 0; i < 250; ++i) stream += static_cast<char>('A' + i % 26);
  for (size_t at = 0; at < stream.size(); at += 37) ASSERT_TRUE(port_->Send(stream.substr(at, 37)));
  // Byte k lands at k mod 100; the last 50 bytes, then the NUL.
  EXPECT_TRUE(WaitReceived(stream.substr(200) + std::string(1, '\0')));
  EXPECT_EQ(stream.substr(151, 49), Received(100).substr(51)) << "the round before";
  char after[8];
  GetLocal3XBufferRegister(8151, after, 8);
  EXPECT_EQ(sentinel, std::string(after, 8));
}

TEST_F(SerialTest, close_ends_the_test) {
  ASSERT_EQ(1, Run("comopen:ttyS3:9600"));
  ASSERT_EQ(1, Run("comclose"));
  EXPECT_EQ(Gbk("关闭串口！"), Reply());
  SetLocal4XBufferRegister(8000, "abcdef", 6);
  ASSERT_EQ(1, Run("comsend:5"));
  EXPECT_EQ(Gbk("关闭串口！"), Reply());
  EXPECT_EQ("", port_->Read(1, 200));
}

TEST_F(SerialTest, opening_another_port_closes_the_first) {
  PtyPort other(root().path(), "/dev/ttyS4");
  ASSERT_TRUE(other.ok());
  ASSERT_EQ(1, Run("comopen:ttyS3:9600"));
  ASSERT_EQ(1, Run("comopen:ttyS4:9600"));
  SetLocal4XBufferRegister(8000, "xyz", 3);
  ASSERT_EQ(1, Run("comsend:3"));
  EXPECT_EQ("xyz", other.Read(3));
  EXPECT_EQ("", port_->Read(1, 200));
}

}  // namespace
}  // namespace paneltest
