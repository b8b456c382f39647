// Basic hardware, voice, camera and database pages.
//   1. Clock: frames read from a pseudo-terminal (also bytes that a cooked
//      terminal would change), the system time set through the fake clock,
//      invalid texts and missing devices; reading the time.
//   2. Buzzer: on and off frames, a missing or regular-file device.
//   3. Pings: Ethernet and 4G targets as one argument, hostile texts refused,
//      verdicts from canned output and exit status; the modem's start-up
//      command written once, never creating a file in "/dev".
//   4. A tab tapped while a ping runs.
//   5. USB and SD counts, touch rotation, the touch grid.
//   6. Voice: files found under "/mnt", played as one argument, stopped.
//   7. Camera without a camera.
//   8. Database: results and the rows, read back with the sqlite3 program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTimer>

#include "body_widget.h"
#include "head_widget.h"
#include "pages/basic_tester.h"
#include "pages/camera_tester.h"
#include "pages/sql_tester.h"
#include "pages/tool_touch_test.h"
#include "pages/voice_tester.h"
#include "tests/factorytest/veko_test_support.h"
#include "veko_clock.h"
#include "veko_settings.h"
#include "veko_tester.h"
#include "veko_translator.h"

using vekotest::CommandLog;
using vekotest::PtyPeer;
using vekotest::WaitFor;

namespace {

// Sets the language setting and reloads the translator, so the expected texts are the English
// ones.
void UseEnglish() {
  ASSERT_EQ(VekoSettings::GetInstance()->SetValue("Language", "english"), 0);
  VekoTranslator::Reload();
}

// Turns a hex text into its bytes.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// Clicks the named push button, failing with the name if the page has none.
void Click(QWidget* page, const char* name) {
  auto* button = page->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// Reads the "status" property that pages set on result fields.
QString Status(QWidget* w) { return w->property("status").toString(); }

// 1 ---------------------------------------------------------------------------
TEST(Clock, set_time_sends_the_frame_and_sets_the_system_time) {
  UseEnglish();
  // Each case pairs a date text with the frame expected on the controller's port. The spaces
  // inside the hex are removed before decoding.
  const struct {
    const char* text;
    const char* frame;  // hex
  } cases[] = {
      {"2022-10-18 09:30:05", "5AA5080216091209 1E0567"},
      // Line feeds and carriage returns inside a frame reach the controller
      // unchanged (a cooked terminal would turn 0A into 0D 0A).
      {"2022-11-10 10:10:10", "5AA50802160A0A0A0A0A52"},
      {"2013-02-13 13:13:13", "5AA508020D010D0D0D0D 4C"},
  };
  for (const auto& c : cases) {
    // A fresh pseudo-terminal at /dev/ttyS5 and a fresh page for each case, so each read sees only
    // that case's frame.
    PtyPeer controller("/dev/ttyS5");
    ASSERT_TRUE(controller.Ready());
    // The fake clock records system-time sets instead of changing the machine's time.
    VekoClockUseFake(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    BasicTester page(nullptr);
    page.SetTimeField()->setText(c.text);
    Click(&page, "btnwRTCTest");
    const QByteArray expected = Hex(QByteArray(c.frame).replace(' ', "").constData());
    // Reads exactly the frame's length. Comparing spaced hex makes any mismatch readable byte by
    // byte.
    EXPECT_EQ(controller.Read(expected.size()).toHex(' '), expected.toHex(' ')) << c.text;
    // The static ClockFrame must build the same bytes from the parsed time.
    EXPECT_EQ(BasicTester::ClockFrame(QDateTime::fromString(c.text, "yyyy-MM-dd hh:mm:ss")), expected) << c.text;
    // Exactly one system-time set, to the typed time.
    EXPECT_EQ(VekoFakeClockSets(), QList<QDateTime>({QDateTime::fromString(c.text, "yyyy-MM-dd hh:mm:ss")}));
    EXPECT_EQ(Status(page.SetTimeField()), QString("ok"));
  }
  // Puts the real clock back so later tests are unaffected.
  VekoClockUseReal();
}

TEST(Clock, invalid_text_or_missing_device_leaves_the_time) {
  VekoClockUseFake(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  {
    PtyPeer controller("/dev/ttyS5");
    BasicTester page(nullptr);
    // Month 13, a date with no time, an empty text and hour 25 are all refused, so nothing reaches
    // the port within the read's wait.
    for (const char* text : {"2022-13-01 00:00:00", "2022-10-18", "", "2022-10-18 25:00:00"}) {
      page.SetTimeField()->setText(text);
      Click(&page, "btnwRTCTest");
      EXPECT_TRUE(controller.Read(-1, 100).isEmpty()) << text;
    }
  }
  // With the device gone, the click must neither set the time nor create /dev/ttyS5.
  vekotest::RemoveRootFile("/dev/ttyS5");
  BasicTester page(nullptr);
  page.SetTimeField()->setText("2022-10-18 09:30:05");
  Click(&page, "btnwRTCTest");
  EXPECT_TRUE(VekoFakeClockSets().isEmpty());
  EXPECT_EQ(Status(page.SetTimeField()), QString("error"));
  EXPECT_FALSE(QFileInfo::exists(vekotest::Rooted("/dev/ttyS5")));
  VekoClockUseReal();
}

TEST(Clock, get_time_shows_the_clock) {
  VekoClockUseFake(QDateTime(QDate(2022, 10, 18), QTime(9, 30, 5)));
  CommandLog log;
  BasicTester page(nullptr);
  // The shown time comes from the fake clock, and no command runs.
  Click(&page, "btnrRTCTest");
  EXPECT_EQ(page.GetTimeField()->text(), QString("2022-10-18 09:30:05"));
  EXPECT_EQ(Status(page.GetTimeField()), QString("ok"));
  EXPECT_TRUE(log.Commands().isEmpty());
  VekoClockUseReal();
}

// 2 ---------------------------------------------------------------------------
TEST(Buzzer, toggles_with_on_and_off_frames) {
  UseEnglish();
  PtyPeer controller("/dev/ttyS5");
  ASSERT_TRUE(controller.Ready());
  BasicTester page(nullptr);
  // Clicks alternate: the first sends the on frame and the second the off frame, so the page keeps
  // the buzzer state between clicks.
  Click(&page, "btnBeepTest");
  EXPECT_EQ(controller.Read(6).toHex(' '), QByteArray("5a a5 03 03 ff 05"));
  EXPECT_EQ(page.BuzzerField()->text(), QString("BEEP on!"));
  EXPECT_EQ(Status(page.BuzzerField()), QString("ok"));
  Click(&page, "btnBeepTest");
  EXPECT_EQ(controller.Read(6).toHex(' '), QByteArray("5a a5 03 03 00 06"));
  EXPECT_EQ(page.BuzzerField()->text(), QString("BEEP Off!"));
}

TEST(Buzzer, a_missing_device_or_a_plain_file_fails) {
  UseEnglish();
  vekotest::RemoveRootFile("/dev/ttyS5");
  // Both a missing node and a regular file in its place fail. The plain file stays empty, so no
  // frame was written into it, and the missing one is not created.
  for (bool plainFile : {false, true}) {
    if (plainFile) vekotest::WriteRootFile("/dev/ttyS5", "");
    BasicTester page(nullptr);
    Click(&page, "btnBeepTest");
    EXPECT_EQ(page.BuzzerField()->text(), QString("Failed!"));
    EXPECT_EQ(Status(page.BuzzerField()), QString("error"));
    EXPECT_FALSE(page.BuzzerOn());
    EXPECT_EQ(QFileInfo::exists(vekotest::Rooted("/dev/ttyS5")), plainFile);
    if (plainFile) {
      EXPECT_EQ(QFileInfo(vekotest::Rooted("/dev/ttyS5")).size(), 0);
    }
  }
  vekotest::RemoveRootFile("/dev/ttyS5");
}

// 3 ---------------------------------------------------------------------------
VekoCommandResult PingReply(int status, const char* output) { return VekoCommandResult::Exited(status, output); }

TEST(Ping, ethernet_target_goes_as_one_argument_and_the_verdict_replaces_it) {
  UseEnglish();
  // Exit 0 with a reply line of either form is Normal. Exit 1 is Abnormal even when the output
  // holds "ttl=", and so is -1.
  const struct {
    VekoCommandResult reply;
    const char* shown;
    const char* status;
  } cases[] = {
      {PingReply(0, "64 bytes from 192.168.10.1: icmp_seq=1 ttl=64 time=0.3 ms\n"), "Normal!", "ok"},
      {PingReply(0, "Reply from 192.168.10.1: bytes=32 TTL=64\n"), "Normal!", "ok"},
      {PingReply(1, "2 packets transmitted, 0 received\n"), "Abnormal!", "error"},
      {PingReply(1, "ttl=64 then lost\n"), "Abnormal!", "error"},
      {PingReply(-1, ""), "Abnormal!", "error"},
  };
  for (const auto& c : cases) {
    CommandLog log;
    log.reply = [&](const VekoCommandCall&) { return c.reply; };
    BasicTester page(nullptr);
    Click(&page, "btnEmmcTest");
    EXPECT_EQ(page.NetField()->text(), QString("Detecting..."));
    ASSERT_TRUE(WaitFor([&] { return page.NetField()->text() != "Detecting..."; }));
    EXPECT_EQ(page.NetField()->text(), QString(c.shown));
    EXPECT_EQ(Status(page.NetField()), QString(c.status));
    ASSERT_EQ(log.Calls().size(), 1);
    // The address goes as one argument, bound to eth0.
    EXPECT_EQ(log.Calls()[0].argv, QStringList({"ping", "-I", "eth0", "192.168.10.1", "-w", "2", "-c", "2"}));
    EXPECT_EQ(log.Calls()[0].mode, VekoRunMode::Async);
    // The verdict is no address: pressing again does nothing.
    Click(&page, "btnEmmcTest");
    vekotest::Settle();
    EXPECT_EQ(log.Calls().size(), 1);
  }
}

TEST(Ping, refuses_targets_that_are_not_one_address_or_host_name) {
  CommandLog log;
  BasicTester page(nullptr);
  // Refused Ethernet targets: an incomplete address, extra words, an option-like start, a part
  // over 255, and a name. The field keeps its text, meaning no ping started.
  for (const char* target : {"", "192.168.10", "1.2.3.4; reboot", "1.2.3.4 -f", "-f.1.2.3", "300.1.1.1", "a.b.c.d"}) {
    page.NetField()->setText(target);
    Click(&page, "btnEmmcTest");
    EXPECT_EQ(page.NetField()->text(), QString(target));
  }
  // The 4G field must refuse each of these and mark it "error": shell syntax, option-like texts,
  // spaces, a line break, a label starting with "-", an empty label, and an IPv6 address with a
  // zone.
  for (const char* target : {"host; reboot", "-f", "$(reboot)", "`id`", "a b", "", "x\ny", "-I", "host.-bad",
                             "a..b", "fe80::1%eth0"}) {
    page.ModemField()->setText(target);
    Click(&page, "btn4gTest");
    EXPECT_EQ(Status(page.ModemField()), QString("error")) << target;
    EXPECT_EQ(page.ModemField()->text(), QString(target));
  }
  vekotest::Settle();
  // No ping ran for any refused target.
  EXPECT_TRUE(log.Calls().isEmpty()) << log.Commands().join(" | ").toStdString();
}

TEST(Ping, modem_gets_its_start_command_once_and_no_file_is_made_in_dev) {
  UseEnglish();
  CommandLog log;
  log.reply = [](const VekoCommandCall&) { return PingReply(0, "ttl=52\n"); };
  // With /dev/ttyUSB1 absent, the ping still runs, but the modem port must not be created as a
  // file.
  vekotest::RemoveRootFile("/dev/ttyUSB1");
  {
    BasicTester page(nullptr);  // no modem yet
    page.ModemField()->setText("www.example.com");
    Click(&page, "btn4gTest");
    EXPECT_FALSE(QFileInfo::exists(vekotest::Rooted("/dev/ttyUSB1")));
    ASSERT_TRUE(WaitFor([&] { return page.ModemField()->text() == "Normal!"; }));
  }
  PtyPeer modem("/dev/ttyUSB1");
  ASSERT_TRUE(modem.Ready());
  for (int press = 0; press < 2; ++press) {
    BasicTester page(nullptr);  // a new page each time: still only once per run
    page.ModemField()->setText("2001:db8::1");
    Click(&page, "btn4gTest");
    ASSERT_TRUE(WaitFor([&] { return page.ModemField()->text() == "Normal!"; }));
    if (press == 0)
      EXPECT_EQ(modem.Read(21), QByteArray("AT+QNETDEVCTL=3,1,1\r\n"));
    else
      EXPECT_TRUE(modem.Read(-1, 100).isEmpty());
  }
  // Three pings were run: the host name first, then the IPv6 address twice, all bound to usb0.
  ASSERT_EQ(log.Argvs().size(), 3);
  EXPECT_EQ(log.Argvs()[0], QStringList({"ping", "-I", "usb0", "www.example.com", "-w", "2", "-c", "2"}));
  EXPECT_EQ(log.Argvs()[2], QStringList({"ping", "-I", "usb0", "2001:db8::1", "-w", "2", "-c", "2"}));
}

// 4 ---------------------------------------------------------------------------
TEST(LongCommand, a_tab_tapped_during_a_ping_drops_the_page_and_its_ping) {
  CommandLog log;
  log.reply = [](const VekoCommandCall&) { return PingReply(0, "ttl=64\n"); };
  VekoTester window(nullptr);
  window.show();
  // OpenPage(2) is expected to put a BasicTester in the body.
  ASSERT_TRUE(window.OpenPage(2));
  // QPointers show whether the page and its field have been deleted.
  QPointer<BasicTester> page = qobject_cast<BasicTester*>(window.GetBody()->Page());
  ASSERT_FALSE(page.isNull());
  QPointer<QLineEdit> field = page->NetField();
  Click(page, "btnEmmcTest");  // returns at once; the answer comes from the event loop
  EXPECT_EQ(field->text(), QString("Detecting..."));
  window.GetHead()->Tabs()->setCurrentIndex(0);  // the operator taps Home
  // Switching tabs drops the page, and the finished ping must not write into its deleted field.
  ASSERT_TRUE(WaitFor([&] { return page.isNull(); }));
  // Tab index 0 leads to page id 1.
  EXPECT_EQ(window.GetBody()->PageId(), 1);
  EXPECT_TRUE(field.isNull());
  // The ping was started once and never run again.
  EXPECT_EQ(log.Calls().size(), 1);
}

TEST(LongCommand, a_real_program_is_killed_when_its_page_goes) {
  // The ping is replaced by a program that would run for half a minute.
  VekoCommandHook previous = VekoSetCommandHook({});
  // Clearing the hook first makes this VekoCommand start a real process.
  auto* page = new BasicTester(nullptr);
  auto* command = page->findChild<VekoCommand*>();
  ASSERT_NE(command, nullptr);
  command->Start({"sleep", "30"});
  // Waits until the process has a pid.
  ASSERT_TRUE(WaitFor([&] { return command->ProcessId() > 0; }));
  const qint64 pid = command->ProcessId();
  delete page;  // killed and reaped before this returns
  // /proc/<pid> exists until the child is reaped, so its absence shows the process was both killed
  // and waited for.
  EXPECT_FALSE(QFileInfo::exists(QString("/proc/%1").arg(pid)));
  VekoSetCommandHook(previous);
}

// 5 ---------------------------------------------------------------------------
TEST(Storage, usb_count_comes_from_the_scsi_list) {
  UseEnglish();
  // Each case sets whether the usb-storage folder exists and what /proc/scsi/scsi holds. Without
  // the folder the count is 0 whatever the list says, and a missing or header-only list also
  // counts 0.
  const struct {
    bool driver;
    const char* scsi;  // nullptr: no file
    int count;
  } cases[] = {
      {true, "Attached devices:\nHost: scsi0 Channel: 00\n  Vendor: Kingston Model: DT\nHost: scsi1\n  Vendor: SanDisk\n", 2},
      {false, "  Vendor: Kingston\n", 0},
      {true, nullptr, 0},
      {true, "Attached devices:\n", 0},
  };
  for (const auto& c : cases) {
    // Clearing the folder first stops one case's driver folder from carrying into the next.
    QDir(vekotest::Rooted("/proc/scsi/usb-storage")).removeRecursively();
    if (c.driver) QDir().mkpath(vekotest::Rooted("/proc/scsi/usb-storage"));
    if (c.scsi) vekotest::WriteRootFile("/proc/scsi/scsi", c.scsi);
    else vekotest::RemoveRootFile("/proc/scsi/scsi");
    BasicTester page(nullptr);
    Click(&page, "btnUsbTest");
    EXPECT_EQ(page.UsbField()->text(), QString("Detected that there is(are) %1 USB flash drive inserted!").arg(c.count));
  }
}

TEST(Storage, sd_count_leaves_out_the_panel_own_emmc) {
  UseEnglish();
  // Creates mmcblk0, mmcblk3 and mmcblk6 as needed, so gaps in the numbering must not stop the
  // count. One device is the panel's own, so n nodes show n-1 and none shows 0.
  for (int devices : {0, 1, 2, 3}) {
    for (int i = 0; i <= 9; ++i) vekotest::RemoveRootFile(QString("/dev/mmcblk%1").arg(i));
    for (int i = 0; i < devices; ++i) vekotest::WriteRootFile(QString("/dev/mmcblk%1").arg(i * 3), "");
    BasicTester page(nullptr);
    Click(&page, "btnSdCardTest");
    EXPECT_EQ(page.SdField()->text(),
              QString("Detected that there is(are) %1 SD card inserted!").arg(devices > 0 ? devices - 1 : 0));
  }
  // Removes the device nodes so later tests start without them.
  for (int i = 0; i <= 9; ++i) vekotest::RemoveRootFile(QString("/dev/mmcblk%1").arg(i));
}

TEST(Touch, rotation_comes_from_the_calibration_file) {
  // The rotation index is the tenth space-separated field, 0 to 3. An index out of range, a
  // missing field, a double space, a non-digit or no file all select 0, and the trailing newline
  // is optional.
  const struct {
    const char* line;  // nullptr: no file
    int item;
  } cases[] = {
      {"1 0 0 0 1 0 65536 800 480 2\n", 2},  {"1 0 0 0 1 0 65536 800 480 3", 3},
      {"1 0 0 0 1 0 65536 800 480 7\n", 0},  {"1 0 0 0 1 0 65536 800 480\n", 0},
      {"1 0 0 0 1 0 65536 800  480 1\n", 0}, {"1 0 0 0 1 0 65536 800 480 x\n", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) {
    if (c.line) vekotest::WriteRootFile("/var/setting/system/pointercal", c.line);
    else vekotest::RemoveRootFile("/var/setting/system/pointercal");
    BasicTester page(nullptr);
    EXPECT_EQ(page.RotationBox()->currentIndex(), c.item) << (c.line ? c.line : "(none)");
    // The box only displays the value and cannot be changed.
    EXPECT_FALSE(page.RotationBox()->isEnabled());
  }
  CommandLog log;
  BasicTester page(nullptr);
  Click(&page, "btnTouchCalc");  // disabled: never reboots
  EXPECT_TRUE(log.Commands().isEmpty());
}

TEST(Touch, grid_has_81_buttons_and_the_middle_one_exits) {
  UseEnglish();
  ToolTouchTest grid(nullptr);
  // Nine rows of nine buttons.
  const QList<QPushButton*> buttons = grid.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 81);
  EXPECT_EQ(grid.objectName(), QString("toolTouchTest"));
  QStringList texts;
  for (QPushButton* b : buttons) texts << b->text();
  EXPECT_TRUE(texts.contains("Exit"));
  EXPECT_TRUE(texts.contains("1"));
  EXPECT_TRUE(texts.contains("81"));
  EXPECT_FALSE(texts.contains("41"));  // the middle button is Exit
  // Touch Test opens a modal dialog whose event loop holds the click open. This timer fires inside
  // that loop, finds the dialog, presses "40", and then presses Exit.
  QTimer::singleShot(50, [] {
    auto* dialog = qobject_cast<ToolTouchTest*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == "40") b->click();  // does nothing
    }
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == "Exit") b->click();
    }
  });
  BasicTester page(nullptr);
  Click(&page, "btnTouchTest");  // returns once Exit was pressed
  SUCCEED();
}

// 6 ---------------------------------------------------------------------------
TEST(Voice, finds_wav_files_and_plays_one_as_a_single_argument) {
  CommandLog log;
  // Two .wav files with shell characters in their names, plus a .txt and an upper-case .WAV that
  // the scan must skip.
  QDir(vekotest::Rooted("/mnt")).removeRecursively();
  vekotest::WriteRootFile("/mnt/usb/song; reboot.wav", "RIFF");
  vekotest::WriteRootFile("/mnt/sd/$(id) tone.wav", "RIFF");
  vekotest::WriteRootFile("/mnt/sd/notes.txt", "x");
  vekotest::WriteRootFile("/mnt/sd/LOUD.WAV", "x");  // the name pattern is case-sensitive
  // The playing flag is static and outlives pages, so it is reset before the test.
  VoiceTester::m_isPlaying = false;
  {
    VoiceTester page(nullptr);
    Click(&page, "btnScan");
    QStringList items;
    for (int i = 0; i < page.Files()->count(); ++i) items << page.Files()->itemText(i);
    // Paths are shown without the test root, in this order, with sd before usb.
    EXPECT_EQ(items, QStringList({"/mnt/sd/$(id) tone.wav", "/mnt/usb/song; reboot.wav"}));
    page.Files()->setCurrentIndex(1);
    Click(&page, "btnPlay");
    Click(&page, "btnPlay");  // already playing
    ASSERT_EQ(log.Calls().size(), 1);
    // The played path carries the test root and goes as one argument to tinyplay, detached from
    // the page.
    EXPECT_EQ(log.Calls()[0].argv, QStringList({"tinyplay", vekotest::Rooted("/mnt/usb/song; reboot.wav")}));
    EXPECT_EQ(log.Calls()[0].mode, VekoRunMode::Detached);
    EXPECT_TRUE(VoiceTester::m_isPlaying);
  }
  // Destroying the page runs killall tinyplay and clears the flag.
  EXPECT_EQ(log.Argvs().last(), QStringList({"killall", "tinyplay"}));
  EXPECT_FALSE(VoiceTester::m_isPlaying);
  QDir(vekotest::Rooted("/mnt")).removeRecursively();
  VoiceTester empty(nullptr);
  Click(&empty, "btnScan");
  Click(&empty, "btnPlay");
  EXPECT_EQ(empty.Files()->count(), 0);
  // The scan finds nothing and Play does nothing, so only the earlier play and killall are logged.
  EXPECT_EQ(log.Calls().size(), 2);
}

// 7 ---------------------------------------------------------------------------
TEST(Camera, without_a_camera_open_and_close_do_nothing) {
  CameraTester page(nullptr);
  page.Cameras()->clear();  // whatever this machine has, the list is now empty
  Click(&page, "btnopen");
  EXPECT_FALSE(page.IsOpen());
  Click(&page, "btnclose");
  EXPECT_FALSE(page.IsOpen());
}

// 8 ---------------------------------------------------------------------------
QString Sqlite3(const QString& file, const QString& sql) {
  // Runs the real sqlite3 program with the hook cleared, then restores the hook. A failure returns
  // a text that cannot match any expected rows.
  VekoCommandHook previous = VekoSetCommandHook({});
  const VekoCommandResult result = VekoRunUnhooked({"sqlite3", file, sql}, 10000);
  VekoSetCommandHook(previous);
  return result.Ok() ? QString::fromUtf8(result.output) : QString("sqlite3 failed");
}

TEST(Database, creates_fills_and_changes_a_fresh_file) {
  UseEnglish();
  QDir().mkpath(vekotest::Rooted("/var/log"));
  // A file that is not a database sits at the path and must be replaced rather than make the steps
  // fail.
  vekotest::WriteRootFile("/var/log/sqlite.db", "not a database, left by an earlier run");
  SqlTester page(nullptr);
  for (int run = 0; run < 2; ++run) {  // a second run starts from a fresh file
    Click(&page, "btnSqlTest");
    for (QLineEdit* field : {page.CreateField(), page.InsertField(), page.DeleteField()}) {
      EXPECT_EQ(field->text(), QString("Succeeded!"));
      EXPECT_EQ(Status(field), QString("ok"));
    }
    // Each run leaves three rows in the model.
    EXPECT_EQ(page.Model()->rowCount(), 3);
  }
  // Read back outside Qt: ids 1, 2 and 4, with scores printed to one decimal.
  EXPECT_EQ(Sqlite3(page.DatabaseFile(), "SELECT id, name, score FROM t_student ORDER BY id;"),
            QString("1|Zhang San|96.0\n2|Li Si|98.0\n4|Zhao Liu|94.0\n"));
}

TEST(Database, an_unusable_folder_fails_every_step) {
  UseEnglish();
  QDir(vekotest::Rooted("/var/log")).removeRecursively();
  // A regular file where /var/log should be makes creating the database impossible, so all three
  // steps must show "Failed!".
  vekotest::WriteRootFile("/var/log", "a file where the folder should be");
  SqlTester page(nullptr);
  Click(&page, "btnSqlTest");
  for (QLineEdit* field : {page.CreateField(), page.InsertField(), page.DeleteField()}) {
    EXPECT_EQ(field->text(), QString("Failed!"));
    EXPECT_EQ(Status(field), QString("error"));
  }
  // Removes the file so later tests can create the folder.
  vekotest::RemoveRootFile("/var/log");
}

}  // namespace
