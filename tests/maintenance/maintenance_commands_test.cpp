// The maintenance commands, text in -> reply bytes and effects out.
//
// Case groups:
//  1. Table: each command text gives the exact reply bytes (GBK, from
//     iconv), the co-processor frame on the pseudo-terminal, the recorded
//     commands, and the files it leaves.
//  2. The clock: the frame of rtc_set reaches the port and the same time
//     reaches the clock seam; invalid times set nothing.
//  3. Text handling: length limits, register order, the 255-character cut,
//     replies that never leave the 200-byte area.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/maintenance/maintenance_fixture.h"

namespace paneltest {
namespace {

// Marker in a case's "after" map meaning the file must not exist; the test tells it apart from
// real contents by plain string equality.
constexpr const char *kAbsent = "<absent>";

struct CommandCase {
  const char *name;
  std::string text;
  std::map<std::string, std::string> files;  // created before the command
  std::string reply;                         // UTF-8; "" = the area keeps its sentinel
  std::string frame;                         // hex on the co-processor port, "" = none
  std::vector<std::string> commands;         // "{root}" stands for the test root
  std::map<std::string, std::string> after;  // expected contents, or kAbsent
};

// Googletest finds this overload by argument-dependent lookup and uses it when printing a
// parameter in failure output, so a failing row is named by its case name instead of a dump of
// every field.
void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }

// A 4736-byte device record filled with one letter, with the station number in byte 2; the station
// is cut to one byte, so the table can only hold values up to 255.
std::string Record(int station, char fill) {
  std::string r(4736, fill);
  r[2] = static_cast<char>(station);
  return r;
}

// Four records of 4736 bytes (18944 in all) with stations 1, 5, 6 and 7; the letters show which
// records a command may not touch. In the table, "003;017" changes the third record from station 6
// to 17, while 010, 001, a two-digit index and 300 leave all 18944 bytes as they were.
const std::string kTable4 = Record(1, 'a') + Record(5, 'b') + Record(6, 'c') + Record(7, 'd');

// Every row runs through one command; unknown or refused text still gets a result of 1 from Run,
// so refusal shows only in the reply, the frame, the commands and the files.
std::vector<CommandCase> Cases() {
  return {
      {"sd_two_cards", "sd_test", {{"/dev/mmcblk0", ""}, {"/dev/mmcblk1", ""}, {"/dev/mmcblk3", ""}},
       "检测到有2张SD卡插入!", "", {}, {}},
      {"sd_none", "sd_test", {}, "检测到有0张SD卡插入!", "", {}, {}},
      {"usb_two_sticks", "usb_test",
       {{"/proc/scsi/usb-storage/1", ""},
        {"/proc/scsi/scsi", "Attached devices:\nHost: scsi0\n  Vendor: A\nHost: scsi1\n  Vendor: B\n"}},
       "检测到有2个U盘插入!", "", {}, {}},
      {"usb_no_driver", "usb_test", {{"/proc/scsi/scsi", "  Vendor: A\n"}}, "检测到有0个U盘插入!", "", {}, {}},
      {"beep_on", "beep_on", {}, "BEEP开！", "5A A5 03 03 FF 05", {}, {}},
      {"beep_off", "beep_off", {}, "BEEP关！", "5A A5 03 03 00 06", {}, {}},
      {"touch_calc", "touch_calc", {{"/var/setting/system/pointercal", "1 2 3"}}, "请重新上电进行校准！", "", {},
       {{"/var/setting/system/pointercal", kAbsent}}},
      {"ip_with_netmask", "ip_set eth0;192.168.1.20;255.255.255.0", {}, "IP设置成功!", "", {"sync"},
       {{"/etc/ipsetting.sh", "#!/bin/sh\n\nifconfig eth0 192.168.1.20 netmask 255.255.255.0\n"}}},
      {"ip_without_netmask", "ip_set wlan0;10.0.0.7", {}, "IP设置成功!", "", {"sync"},
       {{"/etc/ipsetting.sh", "#!/bin/sh\n\nifconfig wlan0 10.0.0.7\n"}}},
      {"ip_no_separator", "ip_set eth0", {}, "IP设置失败!", "", {}, {{"/etc/ipsetting.sh", kAbsent}}},
      {"ip_shell_in_address", "ip_set eth0;1.2.3.4;255.0.0.0\nreboot", {}, "IP设置失败!", "", {},
       {{"/etc/ipsetting.sh", kAbsent}}},
      {"ip_shell_in_interface", "ip_set eth0$(reboot);1.2.3.4", {}, "IP设置失败!", "", {},
       {{"/etc/ipsetting.sh", kAbsent}}},
      {"ip_extra_field", "ip_set eth0;1.2.3.4;255.0.0.0;x", {}, "IP设置失败!", "", {},
       {{"/etc/ipsetting.sh", kAbsent}}},
      {"ip_bad_netmask", "ip_set eth0;1.2.3.4;255.0.255.0", {}, "IP设置失败!", "", {},
       {{"/etc/ipsetting.sh", kAbsent}}},
      {"ip_bad_address", "ip_set eth0;1.2.3.400", {}, "IP设置失败!", "", {}, {{"/etc/ipsetting.sh", kAbsent}}},
      {"dhcpc", "dhcpc", {{"/etc/ipsetting.sh", "old"}}, "IP设置成功!", "", {"sync"},
       {{"/etc/ipsetting.sh", kAbsent}}},
      {"station_of_device_2", "devsta_set 003;017", {{"/var/setting/hmi/devices_node.dat", kTable4}}, "", "",
       {"sync"},
       {{"/var/setting/hmi/devices_node.dat",
         Record(1, 'a') + Record(5, 'b') + Record(17, 'c') + Record(7, 'd')}}},
      {"station_beyond_table", "devsta_set 010;017", {{"/var/setting/hmi/devices_node.dat", kTable4}}, "", "", {},
       {{"/var/setting/hmi/devices_node.dat", kTable4}}},
      {"station_two_digits", "devsta_set 03;017", {{"/var/setting/hmi/devices_node.dat", kTable4}}, "", "", {},
       {{"/var/setting/hmi/devices_node.dat", kTable4}}},
      {"station_above_byte", "devsta_set 003;300", {{"/var/setting/hmi/devices_node.dat", kTable4}}, "", "", {},
       {{"/var/setting/hmi/devices_node.dat", kTable4}}},
      {"station_device_0", "devsta_set 001;017", {{"/var/setting/hmi/devices_node.dat", kTable4}}, "", "", {},
       {{"/var/setting/hmi/devices_node.dat", kTable4}}},
      {"bootlogo", "bootlogo_set /media/udisk/bootlogo.bmp", {{"/media/udisk/bootlogo.bmp", "BM..."}}, "", "",
       {"dd if={root}/media/udisk/bootlogo.bmp of={root}/dev/nanda", "sync"}, {}},
      {"bootlogo_missing", "bootlogo_set /media/udisk/bootlogo.bmp", {}, "", "", {}, {}},
      {"bootlogo_dotdot", "bootlogo_set /media/udisk/../../etc/bootlogo.bmp", {{"/etc/bootlogo.bmp", "BM"}}, "",
       "", {}, {}},
      {"bootlogo_other_name", "bootlogo_set /media/udisk/bootlogo.bmp.sh", {{"/media/udisk/bootlogo.bmp.sh", "x"}},
       "", "", {}, {}},
      {"bootlogo_shell_text", "bootlogo_set /media/udisk/bootlogo.bmp;reboot", {{"/media/udisk/bootlogo.bmp", "x"}},
       "", "", {}, {}},
      {"bootlogo_folder", "bootlogo_set /media/udisk/bootlogo.bmp", {{"/media/udisk/bootlogo.bmp/x", ""}}, "", "",
       {}, {}},
      {"unknown_text", "hello world", {}, "", "", {}, {}},
      {"exact_words_only", "beep_on2", {}, "", "", {}, {}},
  };
}

class CommandTable : public MaintenanceFixture, public ::testing::WithParamInterface<CommandCase> {};

// Replaces each "{root}" (6 characters) by the test root, searching again from the start after
// each replacement; with root "/tmp/r", "of={root}/dev/nanda" becomes "of=/tmp/r/dev/nanda".
std::string WithRoot(std::string text, const std::string &root) {
  for (size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
  return text;
}

TEST_P(CommandTable, reply_frame_commands_and_files) {
  const CommandCase &c = GetParam();
  for (const auto &f : c.files) root().WriteFile(f.first, f.second);
  const std::string sentinel = "untouched";
  // The sentinel is written with its NUL, so Reply() reads "untouched" exactly when the command
  // wrote no reply.
  SetLocal3XBufferRegister(8000, sentinel.c_str(), static_cast<int>(sentinel.size() + 1));
  // Cleared here so the comparison below sees only the commands recorded while this row's text
  // runs.
  commands().clear();

  ASSERT_EQ(1, Run(c.text));

  if (c.reply.empty()) {
    EXPECT_EQ(sentinel, Reply());
  } else {
    std::string expected = Gbk(c.reply);
    EXPECT_EQ(Hex(expected), Hex(Reply()));
    // A reply must overwrite the whole 200-byte area: "BEEP开！" is 8 GBK bytes (4 + 2 + 2), so the
    // remaining 192 bytes must be NUL, with no tail of the longer sentinel left behind.
    EXPECT_EQ(std::string(200 - expected.size(), '\0'), ReplyArea().substr(expected.size())) << "written whole";
  }
  // The hex text uses three characters per byte minus the last space, so "5A A5 03 03 FF 05" (17
  // characters) reads (17 + 1) / 3 = 6 bytes; an empty frame reads none, and the drain below then
  // requires that nothing more was sent.
  EXPECT_EQ(c.frame, Hex(coprocessor_->Read(c.frame.empty() ? 0 : (c.frame.size() + 1) / 3)));
  EXPECT_EQ("", Hex(coprocessor_->Drain()));
  std::vector<std::string> expectedCommands;
  for (const std::string &cmd : c.commands) expectedCommands.push_back(WithRoot(cmd, root().path()));
  EXPECT_EQ(expectedCommands, commands().commands());
  for (const auto &f : c.after) {
    if (f.second == kAbsent) {
      EXPECT_FALSE(root().Exists(f.first)) << f.first;
    } else {
      // Compared with == under EXPECT_TRUE, so a failure prints only the path, not both contents,
      // which can be 18944 bytes long.
      EXPECT_TRUE(f.second == root().ReadFile(f.first)) << f.first << " differs";
    }
  }
}

// Each instance is named after its case name, which therefore has to stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CommandCase> &i) { return std::string(i.param.name); });

TEST_F(MaintenanceFixture, address_script_is_executable) {
  ASSERT_EQ(1, Run("ip_set eth0;192.168.1.20;255.255.255.0"));
  struct stat st;
  ASSERT_EQ(0, stat(root().At("/etc/ipsetting.sh").c_str(), &st));
  // Only the owner's execute bit is required.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(MaintenanceFixture, bootlogo_refuses_a_link) {
  root().WriteFile("/etc/shadow", "secret");
  root().WriteFile("/media/udisk/keep", "");
  // The expected logo path is a symbolic link to a file outside the stick; no command being
  // recorded shows that the link is not followed.
  ASSERT_EQ(0, symlink(root().At("/etc/shadow").c_str(), root().At("/media/udisk/bootlogo.bmp").c_str()));
  commands().clear();
  ASSERT_EQ(1, Run("bootlogo_set /media/udisk/bootlogo.bmp"));
  EXPECT_TRUE(commands().commands().empty());
}

TEST_F(MaintenanceFixture, clearbuff_clears_the_first_receive_word) {
  // The receive area starts at 3X 8100; only its first 16-bit word is expected to be zeroed by
  // clearbuff.
  SetLocal3X16Register(8100, 0x4142);
  SetLocal3X16Register(8101, 0x4344);
  ASSERT_EQ(1, Run("clearbuff"));
  EXPECT_EQ(0, GetLocal3X16Register(8100));
  EXPECT_EQ(0x4344, GetLocal3X16Register(8101));
}

TEST_F(MaintenanceFixture, beep_without_port_says_so) {
  coprocessor_.reset();
  ASSERT_EQ(1, Run("beep_on"));
  // This failure reply is compared as raw bytes, without GBK conversion.
  EXPECT_EQ("open /dev/buzzer fail!", Reply());
}

// ---- 2. the clock ----------------------------------------------------------

TEST_F(MaintenanceFixture, rtc_set_sends_the_frame_and_sets_the_clock) {
  ASSERT_EQ(1, Run("rtc_set 2024/5/6 7:8:9"));
  // Frame layout traced from this case: year minus 2000 (0x18), month minus one (04), day, hour,
  // minute, second, then the low byte of the sum of the bytes after 5A A5: 08+02+18+04+06+07+08+09
  // = 0x44.
  EXPECT_EQ("5A A5 08 02 18 04 06 07 08 09 44", Hex(coprocessor_->Read(11)));
  // The fixture sets TZ to UTC, so the time given is taken as UTC; the clock holds milliseconds.
  EXPECT_EQ(static_cast<int64_t>(UtcTime(2024, 5, 6, 7, 8, 9)) * 1000, PanelWallClockMs());
  EXPECT_EQ("Set Time:2024/5/6 7:8:9", Reply());
}

TEST_F(MaintenanceFixture, rtc_set_checksum_and_year_byte_at_the_ends_of_the_range) {
  // 2207 is year byte 0xCF, the largest that fits in one byte; 2208 is refused below. The checksum
  // keeps only the low byte.
  ASSERT_EQ(1, Run("rtc_set 2207/12/31 23:59:59"));
  // 08 02 CF 0B 1F 17 3B 3B: sum 0x190
  EXPECT_EQ("5A A5 08 02 CF 0B 1F 17 3B 3B 90", Hex(coprocessor_->Read(11)));
  ASSERT_EQ(1, Run("rtc_set 2000/1/1 0:0:0"));
  // 2000/1/1 gives year 00 and month 00; 08 + 02 + 01 = 0x0B.
  EXPECT_EQ("5A A5 08 02 00 00 01 00 00 00 0B", Hex(coprocessor_->Read(11)));
  EXPECT_EQ(static_cast<int64_t>(UtcTime(2000, 1, 1, 0, 0, 0)) * 1000, PanelWallClockMs());
}

TEST_F(MaintenanceFixture, rtc_set_refuses_what_is_not_a_time) {
  const char *bad[] = {
      "rtc_set 2024/5/6",           "rtc_set 2024/5/6 7:8",       "rtc_set 1999/12/31 23:59:59",
      "rtc_set 2208/1/1 0:0:0",     "rtc_set 2024/13/1 0:0:0",    "rtc_set 2023/2/29 0:0:0",
      "rtc_set 2024/4/31 0:0:0",    "rtc_set 2024/5/6 24:0:0",    "rtc_set 2024/5/6 7:60:0",
      "rtc_set 2024/5/6 7:8:60",    "rtc_set 2024/5/6 7:8:9 xyz", "rtc_set abc",
  };
  const int64_t before = PanelWallClockMs();
  for (const char *text : bad) {
    ASSERT_EQ(1, Run(text)) << text;
    // text + 8 skips "rtc_set ", so the reply repeats the argument as given, e.g. "Set Time
    // fail:abc".
    EXPECT_EQ("Set Time fail:" + std::string(text + 8), Reply()) << text;
  }
  EXPECT_EQ(before, PanelWallClockMs());
  EXPECT_EQ("", Hex(coprocessor_->Drain()));
  // The same date in 2023 is refused above, so the day check follows leap years.
  ASSERT_EQ(1, Run("rtc_set 2024/2/29 0:0:0"));  // a leap day is a day
  EXPECT_EQ(11u, coprocessor_->Read(11).size());
}

TEST_F(MaintenanceFixture, rtc_set_without_port_sets_nothing) {
  coprocessor_.reset();
  const int64_t before = PanelWallClockMs();
  ASSERT_EQ(1, Run("rtc_set 2024/5/6 7:8:9"));
  // With no port the clock keeps its value as well, so a frame that cannot be sent also stops the
  // clock update.
  EXPECT_EQ(before, PanelWallClockMs());
  EXPECT_EQ("Set Time fail:2024/5/6 7:8:9", Reply());
}

TEST_F(MaintenanceFixture, onRTCSet_reports_its_result_and_leaves_the_reply_area) {
  SetLocal3XBufferRegister(8000, "sentinel", 9);
  EXPECT_EQ(0, onRTCSet("2024/5/6 7:8:9"));
  EXPECT_EQ("5A A5 08 02 18 04 06 07 08 09 44", Hex(coprocessor_->Read(11)));
  EXPECT_EQ(static_cast<int64_t>(UtcTime(2024, 5, 6, 7, 8, 9)) * 1000, PanelWallClockMs());
  // February 30 is refused; neither refusal sends a frame, as the drain below checks.
  EXPECT_EQ(-1, onRTCSet("2024/2/30 0:0:0"));
  EXPECT_EQ(-1, onRTCSet(nullptr));
  EXPECT_EQ("", Hex(coprocessor_->Drain()));
  coprocessor_.reset();
  EXPECT_EQ(-1, onRTCSet("2025/1/1 0:0:0"));
  // The clock still holds the time set by the first call.
  EXPECT_EQ(static_cast<int64_t>(UtcTime(2024, 5, 6, 7, 8, 9)) * 1000, PanelWallClockMs());
  EXPECT_EQ("sentinel", Reply());
}

TEST_F(MaintenanceFixture, rtc_get_shows_the_clock_seam_time) {
  ASSERT_EQ(1, Run("rtc_get"));
  time_t now = static_cast<time_t>(PanelWallClockMs() / 1000);
  char text[64];
  ctime_r(&now, text);
  EXPECT_EQ(Gbk("当前设备时间：") + text, Reply());
  // The fake clock starts at 1767225600000 ms, which gives this ctime text; ctime_r ends it with a
  // newline, and the reply keeps that newline.
  EXPECT_EQ(Gbk("当前设备时间：") + "Thu Jan  1 00:00:00 2026\n", Reply());
}

// ---- 3. text handling --------------------------------------------------------

TEST_F(MaintenanceFixture, length_outside_4_to_256_is_refused) {
  // Lengths below 4 and null text give -1; any length from 4 to 256 gives 1, even for text that is
  // no command.
  EXPECT_EQ(-1, onHMIDebugCommand("abc", 3, 0));
  EXPECT_EQ(-1, onHMIDebugCommand(nullptr, 10, 0));
  std::string longText(257, 'x');
  EXPECT_EQ(-1, Run(longText));
  EXPECT_EQ(1, Run(std::string(256, 'x')));
  EXPECT_EQ(1, Run("abcd"));
}

TEST_F(MaintenanceFixture, register_order_is_swapped_back_only_when_asked) {
  const std::string wire = RegisterOrder("beep_on");
  ASSERT_EQ(1, Run(wire, 1));
  EXPECT_EQ("5A A5 03 03 FF 05", Hex(coprocessor_->Read(6)));
  ASSERT_EQ(1, Run(wire, 0));
  // A std::string built from this literal stops at its NUL, so the text is "beep_on" (7 bytes);
  // swapped pairwise with the odd last byte kept, it reads "ebpeo_n" and runs nothing.
  ASSERT_EQ(1, Run("beep_on\0", 1));
  EXPECT_EQ("", Hex(coprocessor_->Drain()));
}

TEST_F(MaintenanceFixture, an_odd_last_byte_stays_in_place) {
  // "touch_calc" (10) + 'X' swapped pairwise, the 11th byte left as it is.
  root().WriteFile("/var/setting/system/pointercal", "x");
  std::string wire = RegisterOrder("touch_calc");
  // Ten swapped bytes plus a NUL: the first ten are swapped back to "touch_calc" and the NUL stays
  // last, so the command runs and deletes pointercal.
  ASSERT_EQ(1, Run(wire.substr(0, 10) + std::string(1, '\0'), 1));
  EXPECT_FALSE(root().Exists("/var/setting/system/pointercal"));
}

TEST_F(MaintenanceFixture, reply_never_leaves_its_200_bytes) {
  const std::string receive = "receive-area";
  SetLocal3XBufferRegister(8100, receive.c_str(), static_cast<int>(receive.size()));
  const std::string arg(246, '7');
  // "Set Time fail:" (14) plus 246 bytes makes a 260-byte reply; the text "rtc_set " plus 246 is
  // 254 bytes, within the accepted length.
  ASSERT_EQ(1, Run("rtc_set " + arg));
  const std::string area = ReplyArea();
  EXPECT_EQ('\0', area[199]);
  EXPECT_EQ(("Set Time fail:" + arg).substr(0, 199), area.substr(0, 199));
  char after[12] = {0};
  GetLocal3XBufferRegister(8100, after, 12);
  // The receive area at 3X 8100 follows the reply area, so unchanged bytes there show the cut
  // reply stayed inside its 200 bytes.
  EXPECT_EQ(receive, std::string(after, 12));
}

TEST_F(MaintenanceFixture, a_cut_reply_never_ends_inside_a_character) {
  // "Set Time fail:" (14) + 184 bytes + one two-byte character: the
  // character would end at byte 200, so the reply stops before it.
  const std::string arg = std::string(184, 'x') + Gbk("中");
  ASSERT_EQ(1, Run("rtc_set " + arg));
  const std::string area = ReplyArea();
  EXPECT_EQ("Set Time fail:" + std::string(184, 'x'), Reply());
  // Byte 199 must hold the NUL, so a two-byte character at bytes 198–199 does not fit, and both
  // bytes stay zero.
  EXPECT_EQ(std::string(2, '\0'), area.substr(198));
}

}  // namespace
}  // namespace paneltest
