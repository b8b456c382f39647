// Serial port, CAN, Wi-Fi and remote-desktop pages.
//   1. Serial: a pseudo-terminal as the UART: open/close, send a line, show
//      received bytes (NUL bytes dropped, nothing after them lost), failure box.
//   2. CAN: a socket pair as the CAN socket: frames both ways, open/close/open
//      with one reader at a time, an open failure reported with no reader.
//   3. Wi-Fi: every supplicant request recorded as an argument list, with
//      hostile network names, passwords and ping targets; parsing its output;
//      a disabled interface; failures shown.
//   4. Remote desktop: both files rewritten keeping other sections and
//      comments, read back with Python's configparser, durable before "sync",
//      failures shown.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "pages/can_tester.h"
#include "pages/serial_port_tester.h"
#include "pages/tool_vnc_test.h"
#include "pages/tool_wifi_test.h"
#include "tests/factorytest/veko_test_support.h"
#include "veko_can_socket.h"
#include "veko_ini_file.h"
#include "veko_settings.h"
#include "veko_translator.h"
#include "veko_wpa.h"

using vekotest::BoxAnswerer;
using vekotest::CommandLog;
using vekotest::PtyPeer;
using vekotest::WaitFor;

namespace {

// Sets the language setting and reloads the translator, so every button and message text expected
// below is the English one. A failed ASSERT here only leaves this helper.
void UseEnglish() {
  ASSERT_EQ(VekoSettings::GetInstance()->SetValue("Language", "english"), 0);
  VekoTranslator::Reload();
}

// Finds a push button by object name anywhere under the page and clicks it. A wrong name fails
// with that name in the message instead of dereferencing null.
void Click(QWidget* page, const char* name) {
  auto* button = page->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// Reads the dynamic "status" property that the pages set on result fields. The tests compare it
// with "ok" and "error".
QString Status(QWidget* w) { return w->property("status").toString(); }

// 1 ---------------------------------------------------------------------------
TEST(Serial, opens_the_chosen_port_sends_a_line_and_shows_what_arrives) {
  UseEnglish();
  // Stands in for the port with a pseudo-terminal placed at /dev/ttyS3, which the test expects the
  // entry at index 3 to open.
  PtyPeer uart("/dev/ttyS3");
  ASSERT_TRUE(uart.Ready());
  SerialPortTester page(nullptr);
  // The page starts on COM2; the failure test below shows that this entry opens /dev/ttyS2.
  EXPECT_EQ(page.Ports()->currentText(), QString("COM2"));
  page.Ports()->setCurrentIndex(3);
  Click(&page, "btnOpenCom");
  ASSERT_TRUE(page.IsOpen());
  EXPECT_EQ(page.OpenButton()->text(), QString("Close"));

  // The sent line is 12 bytes including its line feed. Reads are added up until at least 12 bytes
  // have come, because one read may return only part of the line.
  Click(&page, "btnSendCom");
  QByteArray sent;
  WaitFor([&] {
    sent += uart.Read(-1, 10);
    return sent.size() >= 12;
  });
  EXPECT_EQ(sent, QByteArray("Hello VEKO!\n"));

  // The explicit length of 5 keeps the NUL byte inside the array. The page must drop it and still
  // show the "cd" that follows.
  ASSERT_TRUE(uart.Write(QByteArray("ab\0cd", 5)));
  ASSERT_TRUE(WaitFor([&] { return page.ReceiveView()->toPlainText() == "abcd"; }))
      << page.ReceiveView()->toPlainText().toStdString();

  Click(&page, "btnOpenCom");
  EXPECT_FALSE(page.IsOpen());
  EXPECT_EQ(page.OpenButton()->text(), QString("Open"));
  Click(&page, "btnSendCom");  // closed: nothing goes out
  // Settle lets any queued write happen before the 100 ms read checks that nothing reached the
  // peer.
  vekotest::Settle();
  EXPECT_TRUE(uart.Read(-1, 100).isEmpty());
}

TEST(Serial, a_port_that_does_not_open_is_reported) {
  UseEnglish();
  // Removing the device node makes the default COM2 entry fail to open. The BoxAnswerer presses
  // "OK" and records the box text.
  vekotest::RemoveRootFile("/dev/ttyS2");
  SerialPortTester page(nullptr);
  BoxAnswerer answers({"OK"});
  Click(&page, "btnOpenCom");
  EXPECT_EQ(answers.Seen(), QStringList({"[/dev/ttyS2] Failed to open"}));
  EXPECT_FALSE(page.IsOpen());
  EXPECT_EQ(page.OpenButton()->text(), QString("Open"));
}

// 2 ---------------------------------------------------------------------------
// Hands out one end of a socket pair per open; the test keeps the other.
class CanBus {
 public:
  // Installs an opener hook for the page's CAN open. Each call records the interface name and,
  // unless Fail was called, builds a socket pair, hands one end to the page and keeps the other.
  // SOCK_SEQPACKET keeps each written frame a separate message, so one read returns one frame.
  CanBus() {
    m_previous = VekoSetCanOpener([this](const QString& ifname, QString* error) {
      m_opened << ifname;
      // With Fail set, the name is still recorded and the error text is returned, which the page
      // must include in its message.
      if (m_fail) {
        *error = "no such device";
        return -1;
      }
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
      // A reopen replaces the kept end, so the old one is closed first and does not leak.
      if (m_peer >= 0) close(m_peer);
      m_peer = pair[1];
      return pair[0];
    });
  }
  // Restores the opener that was in force before, then closes the kept end. Each test declares the
  // bus before the page, so the page is destroyed first.
  ~CanBus() {
    VekoSetCanOpener(m_previous);
    if (m_peer >= 0) close(m_peer);
  }
  void Fail() { m_fail = true; }
  QStringList Opened() const { return m_opened; }
  // Encodes the frame in the form the page's reader decodes and writes it as one message. Returns
  // true only if every byte went out.
  bool Send(const VekoCanFrame& frame) {
    const QByteArray bytes = VekoEncodeCanFrame(frame);
    return write(m_peer, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
  }
  // The next frame the page sent (false when none came or the page closed it).
  bool Receive(VekoCanFrame* frame) {
    // This read blocks until a frame arrives or the page closes its end. A read of 0 gives false
    // without decoding.
    char bytes[64];
    const ssize_t n = read(m_peer, bytes, sizeof(bytes));
    return n > 0 && VekoDecodeCanFrame(QByteArray(bytes, static_cast<int>(n)), frame);
  }
  // Whether the page has closed its end.
  bool PeerClosed() {
    char byte;
    // With MSG_DONTWAIT, recv returns 0 only at end of stream. On an open socket it returns -1
    // when nothing is pending, or a positive count when data is pending, so both read as not
    // closed.
    return recv(m_peer, &byte, 1, MSG_DONTWAIT) == 0;
  }

 private:
  // The opener in force before this bus; the destructor puts it back.
  VekoCanOpener m_previous;
  // Every interface name passed to the hook, in order, failed opens included.
  QStringList m_opened;
  // The test's end of the latest pair, or -1 before the first open.
  int m_peer = -1;
  bool m_fail = false;
};

TEST(Can, frames_travel_both_ways_through_the_socket) {
  UseEnglish();
  CanBus bus;
  CanTester page(nullptr);
  Click(&page, "btnOpenCom");
  ASSERT_TRUE(page.IsOpen());
  EXPECT_EQ(page.OpenButton()->text(), QString("Close"));
  // The page opens "can0" through the hook exactly once.
  EXPECT_EQ(bus.Opened(), QStringList({"can0"}));

  VekoCanFrame in;
  // The page shows the id in decimal (0x123 is 291) and all eight data bytes in hex, even for a
  // length of 2.
  in.id = 0x123;
  in.length = 2;
  in.data[0] = 0x01;
  in.data[1] = 0x02;
  ASSERT_TRUE(bus.Send(in));
  ASSERT_TRUE(WaitFor([&] { return !page.ReceiveView()->toPlainText().isEmpty(); }));
  EXPECT_EQ(page.ReceiveView()->toPlainText(), QString("id:291,len:2,data:0102000000000000"));
  // The top bit is set on this id, but the shown id is 448585456, which is 0x1ABCDEF0. So the page
  // shows the id without that bit.
  in.id = 0x80000000u | 0x1ABCDEF0u;
  in.length = 8;
  for (int i = 0; i < 8; ++i) in.data[i] = static_cast<uint8_t>(0xF0 + i);
  ASSERT_TRUE(bus.Send(in));
  // The first line, "id:291,len:2,data:0102000000000000", is 34 characters, so a longer text means
  // the second frame has been added.
  ASSERT_TRUE(WaitFor([&] { return page.ReceiveView()->toPlainText().size() > 34; }));
  EXPECT_TRUE(page.ReceiveView()->toPlainText().endsWith("id:448585456,len:8,data:f0f1f2f3f4f5f6f7"))
      << page.ReceiveView()->toPlainText().toStdString();

  // Each typed text is sent as hex, right-aligned in eight bytes. "1234" fills the last two bytes,
  // sixteen digits fill all eight, and "xyz", which is not hex, gives all zeros. Every frame goes
  // out with id 0x80000001 and length 8.
  const struct {
    const char* text;
    const char* data;  // hex
  } sends[] = {{"1234", "0000000000001234"}, {"1122334455667788", "1122334455667788"}, {"xyz", "0000000000000000"}};
  for (const auto& s : sends) {
    page.SendField()->setText(s.text);
    Click(&page, "btnSendCom");
    VekoCanFrame out;
    // Receive blocks, so a page that sent nothing would hang here rather than fail.
    ASSERT_TRUE(bus.Receive(&out)) << s.text;
    EXPECT_EQ(out.id, 0x80000001u);
    EXPECT_EQ(out.length, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data), 8).toHex(), QByteArray(s.data)) << s.text;
  }
}

TEST(Can, open_close_open_runs_one_reader_at_a_time_and_closes_the_socket) {
  UseEnglish();
  CanBus bus;
  CanTester page(nullptr);
  Click(&page, "btnOpenCom");
  // A QPointer turns null once the reader object is deleted, which is how the close is seen to
  // free it.
  QPointer<CanThread> first = page.Reader();
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(first->isRunning());
  Click(&page, "btnOpenCom");  // close: the reader is joined, then the socket closed
  EXPECT_TRUE(first.isNull());
  EXPECT_FALSE(page.IsOpen());
  EXPECT_EQ(page.OpenButton()->text(), QString("Open"));
  // The page's end is closed only after the reader is gone, so the kept end now reads end of
  // stream.
  EXPECT_TRUE(bus.PeerClosed());
  Click(&page, "btnOpenCom");
  ASSERT_NE(page.Reader(), nullptr);
  EXPECT_TRUE(page.Reader()->isRunning());
  // Exactly one CanThread child exists after the reopen, so the first reader did not linger under
  // the page.
  EXPECT_EQ(page.findChildren<CanThread*>().size(), 1);
  // Both opens went through the hook, each with its own fresh pair.
  EXPECT_EQ(bus.Opened(), QStringList({"can0", "can0"}));
  // Frames keep arriving while the page goes: the destructor stops the reader.
  VekoCanFrame frame;
  frame.length = 1;
  // Fifty frames are queued on the page's socket. The test passes only if destroying the page at
  // scope end stops its reader without hanging; the bus goes after it.
  for (int i = 0; i < 50; ++i) bus.Send(frame);
}

TEST(Can, an_open_failure_is_reported_and_starts_no_reader) {
  UseEnglish();
  CanBus bus;
  // Fail makes the hook return -1 with the text "no such device".
  bus.Fail();
  CanTester page(nullptr);
  BoxAnswerer answers({"OK"});
  Click(&page, "btnOpenCom");
  ASSERT_EQ(answers.Seen().size(), 1);
  // The message starts with the bracketed interface name and also carries the hook's error text.
  EXPECT_TRUE(answers.Seen()[0].startsWith("[can0] Failed to open")) << answers.Seen()[0].toStdString();
  EXPECT_TRUE(answers.Seen()[0].contains("no such device"));
  EXPECT_FALSE(page.IsOpen());
  EXPECT_EQ(page.Reader(), nullptr);
  EXPECT_EQ(page.OpenButton()->text(), QString("Open"));
  Click(&page, "btnSendCom");  // nothing to send on
}

TEST(Can, real_sockets_report_why_they_did_not_open) {
  QString error;
  // Calls the real opener, not the hook. An unknown interface gives -1 and a non-empty
  // explanation.
  EXPECT_EQ(VekoOpenCanSocket("no-such-can9", &error), -1);
  EXPECT_FALSE(error.isEmpty());
  // A 40-character name is longer than Linux allows for an interface name and must also give -1.
  EXPECT_EQ(VekoOpenCanSocket(QString(40, QChar('x')), &error), -1);
}

// 3 ---------------------------------------------------------------------------
const QByteArray kHostileSsid = "\"; reboot; echo \"$(rm -rf /) `id`";

// A supplicant and interface that answer like the real ones.
struct FakeWifi {
  // Chooses whether the plain "ifconfig wlan0" query lists RUNNING, which the page reads as the
  // interface being enabled.
  bool running = true;
  // The network id the supplicant hands back; its "1" appears in every later set_network and
  // enable_network call.
  QByteArray addNetwork = "1\n";
  // The reply to the status request; the default reports a completed connection to Lab with an
  // address.
  QByteArray status = "bssid=00:11:22:33:44:55\nfreq=2437\nssid=Lab\nid=0\nmode=station\n"
                      "wpa_state=COMPLETED\nip_address=192.168.1.5\naddress=aa:bb:cc:dd:ee:ff\n";

  // Answers by argument list. wpa_cli requests sit at index 3, after "-i wlan0". Any other
  // program, such as "ifconfig wlan0 up" with three arguments or udhcpc, exits 0 with no output,
  // and wpa_cli requests not listed here get "OK".
  VekoCommandResult operator()(const VekoCommandCall& call) const {
    const QStringList& a = call.argv;
    if (a.value(0) == "ifconfig" && a.size() == 2)
      return VekoCommandResult::Exited(0, running ? "wlan0  Link encap:Ethernet\n  UP BROADCAST RUNNING MULTICAST\n"
                                                  : "wlan0  Link encap:Ethernet\n  BROADCAST MULTICAST\n");
    if (a.value(0) == "ping") return VekoCommandResult::Exited(0, "64 bytes from 1.2.3.4: ttl=53\n");
    if (a.value(0) != "wpa_cli") return VekoCommandResult::Exited(0);
    const QString request = a.value(3);
    if (request == "status") return VekoCommandResult::Exited(0, status);
    if (request == "add_network") return VekoCommandResult::Exited(0, addNetwork);
    // Five rows: two named Lab, one whose name carries escaped quotes and shell characters, one
    // with escaped UTF-8 bytes, and one with no name. The page is expected to show three of them.
    if (request == "scan_results")
      return VekoCommandResult::Exited(
          0, "bssid / frequency / signal level / flags / ssid\n"
             "00:11:22:33:44:55\t2437\t-40\t[WPA2-PSK-CCMP][ESS]\tLab\n"
             "00:11:22:33:44:56\t2412\t-60\t[WPA2-PSK-CCMP][ESS]\t\\\"; reboot; echo \\\"$(rm -rf /) `id`\n"
             "00:11:22:33:44:57\t2412\t-70\t[ESS]\tCaf\\xc3\\xa9 Wi-Fi\n"
             "00:11:22:33:44:58\t2412\t-80\t[ESS]\t\n"
             "00:11:22:33:44:59\t5180\t-45\t[WPA2-PSK-CCMP][ESS]\tLab\n");
    return VekoCommandResult::Exited(0, "OK\n");
  }
};

// Builds the argument list the page is expected to use for a supplicant request on wlan0.
QStringList Wpa(const QStringList& arguments) { return QStringList({"wpa_cli", "-i", "wlan0"}) + arguments; }

TEST(Wifi, status_scan_and_connect_go_as_argument_lists) {
  UseEnglish();
  CommandLog log;
  FakeWifi wifi;
  log.reply = wifi;
  ToolWifiTest page(nullptr);
  // The page runs the ifconfig query and the status request while it is built, before any click.
  EXPECT_TRUE(page.WifiEnabled());
  EXPECT_EQ(page.StatusField()->text(), QString("Connected Lab"));

  Click(&page, "btnScan");
  QStringList items;
  for (int i = 0; i < page.Networks()->count(); ++i) items << page.Networks()->itemText(i);
  // The second Lab row and the nameless row are absent. The escaped name is shown unescaped, and
  // the escaped bytes appear as "Café".
  EXPECT_EQ(items, QStringList({"Lab -40", QString::fromUtf8(kHostileSsid) + " -60", QString::fromUtf8("Café Wi-Fi -70")}));

  // A space, both quote kinds and a command substitution, to prove the password travels as one
  // argument.
  const QString password = "pass word'\"$(x)";
  page.Networks()->setCurrentIndex(1);
  page.PasswordField()->setText(password);
  // Clearing the log leaves only the calls that Connect makes.
  log.Clear();
  Click(&page, "btnConnect");
  // udhcpc runs asynchronously and status follows it, so the test waits until all seven calls are
  // logged.
  ASSERT_TRUE(WaitFor([&] { return log.Calls().size() >= 7; }));
  const QList<QStringList> expected = {
      Wpa({"remove_network", "all"}),
      Wpa({"add_network"}),
      Wpa({"set_network", "1", "ssid", QString::fromLatin1(kHostileSsid.toHex())}),
      Wpa({"set_network", "1", "psk", "\"" + password + "\""}),
      Wpa({"enable_network", "1"}),
      {"udhcpc", "-i", "wlan0", "-b"},
      Wpa({"status"}),  // refreshed once the address request is done
  };
  // The SSID goes as the hex of its bytes, so no quoting is needed whatever it holds. The
  // passphrase goes inside double quotes, unescaped, as a single argument.
  EXPECT_EQ(log.Argvs(), expected);
  // Index 5 is the udhcpc call, which runs without blocking the page.
  EXPECT_EQ(log.Calls()[5].mode, VekoRunMode::Async);
  EXPECT_EQ(page.StatusField()->text(), QString("Connected Lab"));

  page.Networks()->setCurrentIndex(2);  // a name with bytes beyond ASCII goes as its raw bytes
  log.Clear();
  Click(&page, "btnConnect");
  ASSERT_GE(log.Argvs().size(), 3);
  // The expected hex is that of the UTF-8 bytes of "Café Wi-Fi".
  EXPECT_EQ(log.Argvs()[2], Wpa({"set_network", "1", "ssid", QString::fromLatin1(QByteArray("Caf\xc3\xa9 Wi-Fi").toHex())}));
  // Settle lets the asynchronous udhcpc and status calls finish before the page is destroyed.
  vekotest::Settle();
}

TEST(Wifi, refuses_unusable_passwords_and_reports_supplicant_failures) {
  UseEnglish();
  CommandLog log;
  FakeWifi wifi;
  log.reply = wifi;
  ToolWifiTest page(nullptr);
  Click(&page, "btnScan");
  log.Clear();
  // These are refused before any command runs: five characters, sixty-five characters, a tab, and
  // letters beyond ASCII. The empty-log check after the empty password shows that none of them ran
  // anything.
  for (const QString& password : {QString("short"), QString(64, 'a') + "b", QString("tab\there pass"), QString("pässwörter")}) {
    page.PasswordField()->setText(password);
    Click(&page, "btnConnect");
    EXPECT_EQ(page.StatusField()->text(), QString("Failed!")) << password.toStdString();
  }
  page.PasswordField()->clear();
  Click(&page, "btnConnect");  // no password: nothing at all
  EXPECT_TRUE(log.Calls().isEmpty());

  // A "FAIL" reply to add_network must stop the sequence there and show the failure.
  wifi.addNetwork = "FAIL\n";
  log.reply = wifi;
  page.PasswordField()->setText(QString(64, 'A'));  // a raw key goes unquoted
  Click(&page, "btnConnect");
  EXPECT_EQ(page.StatusField()->text(), QString("Failed!"));
  EXPECT_EQ(log.Argvs(), QList<QStringList>({Wpa({"remove_network", "all"}), Wpa({"add_network"})}));
  // Sixty-four hex digits form a raw key, which VekoWpaPskValue returns as it is rather than in
  // quotes.
  EXPECT_EQ(VekoWpaPskValue(QString(64, 'A')), QString(64, 'A'));
}

TEST(Wifi, ping_takes_one_host_and_shows_the_verdict) {
  UseEnglish();
  CommandLog log;
  log.reply = FakeWifi();
  ToolWifiTest page(nullptr);
  log.Clear();
  // Each target is refused without running ping: shell syntax, option-like texts, a space, an
  // empty text and a line break.
  for (const char* target : {"host; reboot", "-f", "$(reboot)", "a b", "", "--help", "x\ny"}) {
    page.PingField()->setText(target);
    Click(&page, "btnPing");
    EXPECT_EQ(page.ResultField()->text(), QString("Failed!")) << target;
    // The result field also gets the "error" status, not just the text.
    EXPECT_EQ(Status(page.ResultField()), QString("error"));
  }
  vekotest::Settle();
  EXPECT_TRUE(log.Calls().isEmpty());
  page.PingField()->setText("www.example.com");
  Click(&page, "btnPing");
  ASSERT_TRUE(WaitFor([&] { return page.ResultField()->text() == "Succeeded!"; }));
  EXPECT_EQ(Status(page.ResultField()), QString("ok"));
  // The host goes as one argument, bound to wlan0, with a two-second deadline and two packets.
  EXPECT_EQ(log.Argvs(), QList<QStringList>({{"ping", "-I", "wlan0", "www.example.com", "-w", "2", "-c", "2"}}));
}

TEST(Wifi, disabled_interface_does_nothing_and_ping_fails) {
  UseEnglish();
  CommandLog log;
  FakeWifi wifi;
  // Without RUNNING in the ifconfig query, the page starts with Wi-Fi disabled.
  wifi.running = false;
  log.reply = wifi;
  ToolWifiTest page(nullptr);
  EXPECT_FALSE(page.WifiEnabled());
  EXPECT_EQ(page.StatusField()->text(), QString("Disconnect"));
  EXPECT_EQ(page.findChild<QPushButton*>("m_btnOpenWifi")->text(), QString("Open"));
  log.Clear();
  page.PasswordField()->setText("password1");
  // With the interface down, scan, connect, save and refresh run no command, and ping fails
  // without running ping.
  for (const char* button : {"btnScan", "btnConnect", "btnSave", "btnRef"}) Click(&page, button);
  Click(&page, "btnPing");
  vekotest::Settle();
  EXPECT_TRUE(log.Calls().isEmpty());
  EXPECT_EQ(page.ResultField()->text(), QString("Failed!"));

  Click(&page, "m_btnOpenWifi");
  EXPECT_TRUE(page.WifiEnabled());
  // value(0) gives an empty list if nothing was logged, so the comparison fails instead of
  // crashing.
  EXPECT_EQ(log.Argvs().value(0), QStringList({"ifconfig", "wlan0", "up"}));
  EXPECT_EQ(page.findChild<QPushButton*>("m_btnOpenWifi")->text(), QString("Close"));

  // With reply cleared, this status function makes every command exit 1. The page must then stay
  // enabled and show the failure.
  log.status = [](const QStringList&) { return 1; };  // "ifconfig wlan0 down" fails
  log.reply = nullptr;
  Click(&page, "m_btnOpenWifi");
  EXPECT_TRUE(page.WifiEnabled());
  EXPECT_EQ(page.StatusField()->text(), QString("Failed!"));
}

TEST(Wifi, status_needs_completed_state_an_address_and_a_name) {
  // A connection needs all three: the COMPLETED state, an ip_address and an ssid line. The last
  // case holds "ssid=" only inside "bssid=", so a plain substring search for the name would pass
  // it.
  const struct {
    const char* output;
    bool connected;
  } cases[] = {
      {"bssid=00:11:22:33:44:55\nssid=Lab\nwpa_state=COMPLETED\nip_address=10.0.0.2\n", true},
      {"bssid=00:11:22:33:44:55\nssid=Lab\nwpa_state=COMPLETED\n", false},
      {"ssid=Lab\nwpa_state=SCANNING\nip_address=10.0.0.2\n", false},
      {"bssid=00:11:22:33:44:55\nwpa_state=COMPLETED\nip_address=10.0.0.2\n", false},  // "bssid=" is no name
  };
  UseEnglish();
  for (const auto& c : cases) {
    // Each case gets a fresh log, fake and page, since the page reads status while it is built.
    CommandLog log;
    FakeWifi wifi;
    wifi.status = c.output;
    log.reply = wifi;
    ToolWifiTest page(nullptr);
    EXPECT_EQ(page.StatusField()->text(), QString(c.connected ? "Connected Lab" : "Disconnect")) << c.output;
  }
}

// 4 ---------------------------------------------------------------------------
const char kVncConf[] =
    "# VNC server settings\n"
    "[General]\n"
    "enable=0\n"
    "security=1\n"
    "password=old\n"
    "port=5900\n";
// Holds comments with both ";" and "#", blank lines, and spaced "key = value" pairs. Its [ssh]
// section has a remote_port while [vnc] has none. The rewrite must keep all of these.
const char kFrpIni[] =
    "; tunnel client\n"
    "[common]\n"
    "server_addr = 1.2.3.4\n"
    "server_port = 7000\n"
    "token = keep-me\n"
    "\n"
    "# the remote desktop\n"
    "[vnc]\n"
    "type = tcp\n"
    "local_port = 5900\n"
    "\n"
    "[ssh]\n"
    "type = tcp\n"
    "remote_port = 6022\n";

// Both files as {file: {section: {key: value}}}, read by Python's configparser.
QJsonObject ReadWithConfigparser() {
  // The script prints one JSON object keyed by each file's base name. interpolation=None keeps "%"
  // literal, and optionxform = str keeps key case as written.
  const QString script =
      "import configparser, json, sys\n"
      "out = {}\n"
      "for name in sys.argv[1:]:\n"
      "    p = configparser.ConfigParser(interpolation=None)\n"
      "    p.optionxform = str\n"
      "    p.read(name)\n"
      "    out[name.split('/')[-1]] = {s: dict(p[s]) for s in p.sections()}\n"
      "print(json.dumps(out))\n";
  // The command hook is cleared so the real python3 runs, and put back afterwards so the calling
  // test's CommandLog keeps recording.
  VekoCommandHook previous = VekoSetCommandHook({});
  const VekoCommandResult result = VekoRunUnhooked(
      {"/usr/bin/python3", "-c", script, vekotest::Rooted("/etc/vnclinuxfb.conf"), vekotest::Rooted("/etc/frpc.ini")}, 20000);
  VekoSetCommandHook(previous);
  EXPECT_TRUE(result.Ok()) << result.output.toStdString();
  // If Python failed or printed no JSON, this is an empty object and the lookups below fail.
  return QJsonDocument::fromJson(result.output).object();
}

// Returns the file's bytes under the test root, or an empty array when the file cannot be opened.
QByteArray ReadRootFile(const char* path) {
  QFile file(vekotest::Rooted(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Vnc, loads_both_files_and_rewrites_only_its_keys) {
  UseEnglish();
  vekotest::WriteRootFile("/etc/vnclinuxfb.conf", kVncConf);
  vekotest::WriteRootFile("/etc/frpc.ini", kFrpIni);
  CommandLog log;
  QByteArray vncAtSync, frpAtSync;
  // Captures both files at the moment sync runs, to compare later with their final contents.
  log.status = [&](const QStringList& argv) {
    if (argv == QStringList({"sync"})) {
      vncAtSync = ReadRootFile("/etc/vnclinuxfb.conf");
      frpAtSync = ReadRootFile("/etc/frpc.ini");
    }
    return 0;
  };
  ToolVncTest page(nullptr);
  EXPECT_FALSE(page.EnableBox()->isChecked());
  // security=1 leaves the box unchecked; checking it makes Set write 2.
  EXPECT_FALSE(page.SecurityBox()->isChecked());  // security 1
  EXPECT_EQ(page.Password()->text(), QString("old"));
  EXPECT_EQ(page.ServerAddress()->text(), QString("1.2.3.4"));
  EXPECT_EQ(page.ServerPort()->text(), QString("7000"));
  // The remote port is read only from [vnc], which has none, so the 6022 in [ssh] is not picked
  // up.
  EXPECT_EQ(page.RemotePort()->text(), QString(""));  // only [ssh] has one

  page.EnableBox()->setChecked(true);
  page.SecurityBox()->setChecked(true);
  // ";", "#" and "=" must survive as part of the value when configparser reads the file back.
  page.Password()->setText("s3cret;#=x");
  page.ServerAddress()->setText("vnc.example.com");
  page.ServerPort()->setText("7001");
  page.RemotePort()->setText("6000");
  BoxAnswerer answers({"OK"});
  Click(&page, "btnSet");
  EXPECT_EQ(answers.Seen(), QStringList({"Set success!"}));
  // sync is the only command that Set runs.
  EXPECT_EQ(log.Commands(), QStringList({"sync"}));
  EXPECT_EQ(vncAtSync, ReadRootFile("/etc/vnclinuxfb.conf"));  // written before sync ran
  EXPECT_EQ(frpAtSync, ReadRootFile("/etc/frpc.ini"));

  const QJsonObject files = ReadWithConfigparser();
  const QJsonObject vnc = files["vnclinuxfb.conf"].toObject()["General"].toObject();
  EXPECT_EQ(vnc["enable"].toString(), QString("1"));
  EXPECT_EQ(vnc["security"].toString(), QString("2"));
  EXPECT_EQ(vnc["password"].toString(), QString("s3cret;#=x"));
  // The port is not on the page and keeps its old value.
  EXPECT_EQ(vnc["port"].toString(), QString("5900"));
  const QJsonObject frp = files["frpc.ini"].toObject();
  EXPECT_EQ(frp["common"].toObject()["server_addr"].toString(), QString("vnc.example.com"));
  EXPECT_EQ(frp["common"].toObject()["server_port"].toString(), QString("7001"));
  // The token, like the whole [ssh] section, is outside the page's keys and must come through
  // unchanged.
  EXPECT_EQ(frp["common"].toObject()["token"].toString(), QString("keep-me"));
  EXPECT_EQ(frp["vnc"].toObject()["remote_port"].toString(), QString("6000"));
  EXPECT_EQ(frp["vnc"].toObject()["local_port"].toString(), QString("5900"));
  EXPECT_EQ(frp["ssh"].toObject()["remote_port"].toString(), QString("6022"));

  const QByteArray frpText = ReadRootFile("/etc/frpc.ini");
  // Existing lines keep their comments and their " = " spacing. A key missing from a section is
  // added at the end of that section as "key=value", without spaces.
  EXPECT_TRUE(frpText.startsWith("; tunnel client\n[common]\nserver_addr = vnc.example.com\n")) << frpText.toStdString();
  EXPECT_TRUE(frpText.contains("# the remote desktop\n[vnc]\ntype = tcp\nlocal_port = 5900\nremote_port=6000\n"));
  EXPECT_TRUE(ReadRootFile("/etc/vnclinuxfb.conf").startsWith("# VNC server settings\n[General]\nenable=1\n"));

  // A second page reading the rewritten files must see the values the first page set.
  ToolVncTest again(nullptr);  // what was written loads back
  EXPECT_TRUE(again.EnableBox()->isChecked());
  EXPECT_TRUE(again.SecurityBox()->isChecked());
  EXPECT_EQ(again.Password()->text(), QString("s3cret;#=x"));
  EXPECT_EQ(again.RemotePort()->text(), QString("6000"));
}

TEST(Vnc, creates_missing_files_that_configparser_reads) {
  UseEnglish();
  vekotest::RemoveRootFile("/etc/vnclinuxfb.conf");
  vekotest::RemoveRootFile("/etc/frpc.ini");
  CommandLog log;
  ToolVncTest page(nullptr);
  EXPECT_FALSE(page.EnableBox()->isChecked());
  // With no files on disk, every field starts empty and the box unchecked.
  EXPECT_TRUE(page.Password()->text().isEmpty());
  page.ServerAddress()->setText("10.0.0.1");
  page.RemotePort()->setText("5901");
  BoxAnswerer answers({"OK"});
  Click(&page, "btnSet");
  EXPECT_EQ(answers.Seen(), QStringList({"Set success!"}));
  const QJsonObject files = ReadWithConfigparser();
  // With the security box unchecked, the created file holds security 1.
  EXPECT_EQ(files["vnclinuxfb.conf"].toObject()["General"].toObject()["security"].toString(), QString("1"));
  EXPECT_EQ(files["frpc.ini"].toObject()["common"].toObject()["server_addr"].toString(), QString("10.0.0.1"));
  EXPECT_EQ(files["frpc.ini"].toObject()["vnc"].toObject()["remote_port"].toString(), QString("5901"));
}

TEST(Vnc, failures_are_shown_not_reported_as_success) {
  UseEnglish();
  vekotest::WriteRootFile("/etc/vnclinuxfb.conf", kVncConf);
  vekotest::RemoveRootFile("/etc/frpc.ini");
  // A directory at the file's path makes the write fail before sync is reached.
  QDir().mkpath(vekotest::Rooted("/etc/frpc.ini"));  // cannot be written as a file
  {
    CommandLog log;
    ToolVncTest page(nullptr);
    BoxAnswerer answers({"OK"});
    Click(&page, "btnSet");
    EXPECT_EQ(answers.Seen(), QStringList({"Failed!"}));
  }
  // Removing the directory lets the next block get as far as sync.
  QDir().rmdir(vekotest::Rooted("/etc/frpc.ini"));
  {
    CommandLog log;
    log.status = [](const QStringList&) { return 1; };  // sync failed
    ToolVncTest page(nullptr);
    BoxAnswerer answers({"OK"});
    Click(&page, "btnSet");
    EXPECT_EQ(answers.Seen(), QStringList({"Failed!"}));
  }
  {
    CommandLog log;
    ToolVncTest page(nullptr);
    page.ServerPort()->setText("70000");  // typed past the validator
    BoxAnswerer answers({"OK"});
    Click(&page, "btnSet");
    // Each failure shows a single "Failed!" box and never "Set success!".
    EXPECT_EQ(answers.Seen(), QStringList({"Failed!"}));
  }
}

TEST(IniFile, keeps_top_level_keys_where_they_are) {
  VekoIniFile ini;
  const QString path = vekotest::Rooted("/etc/plain.conf");
  // CRLF line ends, a spaced top-level key and a quoted value, all before any section.
  vekotest::WriteRootFile("/etc/plain.conf", "enable = 0\r\npassword=\"quoted\"\r\n[other]\r\nenable=5\r\n");
  ASSERT_TRUE(ini.Load(path));
  // The empty section name reaches keys that come before the first section; Value returns the text
  // inside the quotes.
  EXPECT_EQ(ini.Value("", "password"), QString("quoted"));
  EXPECT_EQ(ini.Value("other", "enable"), QString("5"));
  ini.SetValue("", "enable", "1");
  // A line feed in a value must not produce a second key.
  ini.SetValue("", "security", "2\nevil=1");
  ASSERT_TRUE(ini.Save(path));
  // The saved text uses LF only and keeps the "enable = " spacing and the quotes. It places the
  // new top-level key after the existing ones and before [other], and drops the line feed, so the
  // value reads "2evil=1".
  EXPECT_EQ(ReadRootFile("/etc/plain.conf"), QByteArray("enable = 1\npassword=\"quoted\"\nsecurity=2evil=1\n[other]\nenable=5\n"));
  vekotest::RemoveRootFile("/etc/plain.conf");
}

}  // namespace
