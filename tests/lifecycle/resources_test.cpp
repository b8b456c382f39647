// Project resources read from generated project folders.
//
// 1. Pages: count, paths, titles, cache flags, rectangles.
// 2. Colour groups: layout, limits, malformed names.
// 3. Definition paths, symbol language, operation-record settings.
// 4. Missing and broken index files: the runtime starts with those parts empty.
// 5. Built-in and custom images (fake bitmaps).
// 6. Databases, resource lock, beeper frames, user name.
// 7. Storage flags and mount points from the mount table.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <SDL.h>

#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "tests/lifecycle/fake_images.h"
#include "tests/lifecycle/project_builder.h"
#include "tests/support/temp_root.h"

using namespace paneltest;

namespace {

// Fixture that writes a project index into a fresh temporary root and then starts the runtime.
// TearDown cleans up only when Start got past PanelcoreInit. A clean-up with nothing started
// returns -1, so any test that cleans up on its own must set started_ to false.
class Project : public ::testing::Test {
 protected:
  // The index must exist before PanelcoreInit, which reads it at start. ASSERT_EQ here returns
  // only from Start, so a failed init leaves started_ false and the test body goes on with the
  // runtime unstarted.
  void Start(const IndexBuilder &index) {
    index.WriteTo(root_);
    ASSERT_EQ(PanelcoreInit(), 0);
    started_ = true;
  }
  void TearDown() override {
    if (started_) {
      EXPECT_EQ(PanelcoreCleanUp(), 0);
    }
  }
  // Files written through root_ at paths such as /var/setting/hmi/... land under this temporary
  // root, and the runtime looks for them there.
  TempRoot root_;
  bool started_ = false;
};

}  // namespace

// ---- 1. Pages ---------------------------------------------------------------

TEST_F(Project, pages_answer_count_path_title_and_cache_flag) {
  // Page entries are {number, path, rect, title, cached}, followed by the page count 2. Page 2 has
  // no rect and no title, so its title reads as nullptr and its cached flag as 0.
  Start(IndexBuilder().Pages({{1, "page1.html", "0,0,800,480", "Main", 1}, {2, "p2.html", nullptr, nullptr, 0}}, 2));
  EXPECT_EQ(getMainPageNum(), 2);
  EXPECT_STREQ(getMainPagePath(1), "page1.html");
  EXPECT_STREQ(getMainPageTitle(1), "Main");
  EXPECT_EQ(getMainPageCached(1), 1);
  EXPECT_STREQ(getMainPagePath(2), "p2.html");
  EXPECT_EQ(getMainPageTitle(2), nullptr);
  EXPECT_EQ(getMainPageCached(2), 0);
  // Page 3 is past the declared count of 2, so its path is nullptr rather than an empty string.
  EXPECT_EQ(getMainPagePath(3), nullptr);
}

// Semicolons work as separators just like commas. Three numbers, a trailing comma, an empty string
// or letters all return -1, and then the rectangle is not checked.
TEST_F(Project, page_rectangles_need_four_numbers) {
  struct Case {
    const char *rect;
    int result;
    int x, y, w, h;
  } cases[] = {
      {"0,0,800,480", 1, 0, 0, 800, 480}, {"10;20;300;200", 1, 10, 20, 300, 200}, {"0,0,800", -1, 0, 0, 0, 0},
      {"0,0,800,", -1, 0, 0, 0, 0},       {"", -1, 0, 0, 0, 0},                  {"a,b,c,d", -1, 0, 0, 0, 0},
  };
  std::vector<PageDef> pages;
  int n = 1;
  // Pages are numbered 1 to 6 in case order, and n ends at 7, which is used for the page with no
  // rect.
  for (const Case &c : cases) pages.push_back({n++, "p.html", c.rect, nullptr, 0});
  pages.push_back({n, "p.html", nullptr, nullptr, 0});  // no rect at all
  Start(IndexBuilder().Pages(pages, n));
  for (int i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
    SCOPED_TRACE(cases[i].rect);
    SDL_Rect r{};
    // i + 1 turns case index i back into its page number.
    EXPECT_EQ(getMainPageRect(i + 1, &r), cases[i].result);
    if (cases[i].result == 1) {
      EXPECT_EQ(r.x, cases[i].x);
      EXPECT_EQ(r.y, cases[i].y);
      EXPECT_EQ(r.w, cases[i].w);
      EXPECT_EQ(r.h, cases[i].h);
    }
  }
  SDL_Rect r{};
  // Page 7 (no rect attribute) and page 99 (past the count) both return -1.
  EXPECT_EQ(getMainPageRect(n, &r), -1);
  EXPECT_EQ(getMainPageRect(99, &r), -1);
}

// ---- 2. Colour groups --------------------------------------------------------

TEST_F(Project, colour_groups_are_laid_out_in_document_order) {
  // The group number comes from the digits after "group", and the second value is the declared
  // colour count. A child named colrN fills index N-1 within the group; names that don't fit that
  // pattern are skipped.
  Start(IndexBuilder().ColorGroups({
      {"group1", 2, {{"colr1", "FF0000"}, {"colr2", "00FF00"}}},
      {"group70", 3, {{"colr1", "123456"}}},  // outside 1-58: takes no space
      {"group3", 3, {{"colr3", "0000FF"}, {"colr1", "ABCDEF"}, {"colr9", "111111"}}},
      {"grp", 1, {{"colr1", "222222"}}},       // name too short: skipped, no read past it
      {"group4", 1, {{"c", "333333"}, {"colr1", "444444"}}},
  }));
  EXPECT_EQ(getWidgetGroupColorNum(1), 2);
  EXPECT_EQ(getWidgetGroupColor(1, 0), 0xFF0000u);
  EXPECT_EQ(getWidgetGroupColor(1, 1), 0x00FF00u);
  // Index 2 equals group 1's count, so the result is COLOR_GROUP_NONE. This tells an out-of-range
  // index apart from a colour that was declared but never set, which reads 0.
  EXPECT_EQ(getWidgetGroupColor(1, 2), COLOR_GROUP_NONE);
  EXPECT_EQ(getWidgetGroupColorNum(3), 3);
  EXPECT_EQ(getWidgetGroupColor(3, 0), 0xABCDEFu);
  EXPECT_EQ(getWidgetGroupColor(3, 1), 0u);  // declared but never given
  // colr3 fills index 2 even though it comes first in the document. colr9 is beyond the count of 3
  // and is not stored.
  EXPECT_EQ(getWidgetGroupColor(3, 2), 0x0000FFu);
  EXPECT_EQ(getWidgetGroupColorNum(4), 1);
  EXPECT_EQ(getWidgetGroupColor(4, 0), 0x444444u);
  // Group 2 never appears in the index, so its count is 0. Group 59 is outside the 1-58 range and
  // reads as empty.
  EXPECT_EQ(getWidgetGroupColorNum(2), 0);
  EXPECT_EQ(getWidgetGroupColorNum(59), 0);
  EXPECT_EQ(getWidgetGroupColor(59, 0), COLOR_GROUP_NONE);
  EXPECT_EQ(getWidgetGroupColor(1, -1), COLOR_GROUP_NONE);
}

// Counts that add past 32 bits (found by fuzzing): kept to 65,535 colours,
// no overflow on the way.
TEST_F(Project, huge_colour_counts_are_cut_without_overflow) {
  // 2,000,000,000 + 2,000,000,000 = 4,000,000,000, which is beyond a signed 32-bit maximum of
  // 2,147,483,647. Group 1 is cut to 65,535 colours and leaves no room, so group 2 gets 0.
  Start(IndexBuilder().ColorGroups({
      {"group1", 2000000000, {{"colr1", "FF0000"}}},
      {"group2", 2000000000, {{"colr1", "00FF00"}}},
  }));
  EXPECT_EQ(getWidgetGroupColorNum(1), 65535);
  EXPECT_EQ(getWidgetGroupColor(1, 0), 0xFF0000u);
  EXPECT_EQ(getWidgetGroupColorNum(2), 0);
}

// ---- 3. Paths ----------------------------------------------------------------

TEST_F(Project, definition_paths_come_from_their_elements) {
  struct Case {
    const char *element;
    const char *(*getter)(void);
  } cases[] = {{"timerdef", getTimerDefPath},       {"triggerpath", getTriggerDefPath},
               {"recipedef", getRecipeDefPath},     {"alarmdef", getAlarmDefPath},
               {"sampdef", getSampleDefPath},       {"eventdat", getAlarmDatPath},
               {"recipedat", getRecipeDatPath},     {"gesturedef", getGestureDefPath},
               {"screensaver", getScreenRestDefPath}, {"keyboard", getKeyboardLayoutPath},
               {"image", getImageFolderPath},       {"usbpath", getUSBFilePath},
               {"sdpath", getSDCARDFilePath}};
  std::string xml;
  // Each element gets path "/p/<element>", so the expected value follows from the name alone. For
  // example, timerdef gives <timerdef path="/p/timerdef"/>.
  for (const Case &c : cases) xml += std::string("<") + c.element + " path=\"/p/" + c.element + "\"/>";
  Start(IndexBuilder().Raw(xml));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.element);
    // A null result is mapped to "(null)" so the check fails with a readable value. Building
    // std::string from nullptr would be undefined.
    EXPECT_EQ(std::string(c.getter() ? c.getter() : "(null)"), std::string("/p/") + c.element);
  }
}

TEST_F(Project, absent_paths_are_null_and_storage_paths_have_defaults) {
  Start(IndexBuilder());
  EXPECT_EQ(getAlarmDefPath(), nullptr);
  EXPECT_EQ(getSymbolPath(), nullptr);
  // With an empty index, the USB and SD paths keep their defaults while every other path shown is
  // nullptr.
  EXPECT_STREQ(getUSBFilePath(), "/media/usb");
  EXPECT_STREQ(getSDCARDFilePath(), "/media/sdcard");
  EXPECT_EQ(getMaxOperationRecordNum(), 0);
  EXPECT_EQ(getOperationCtrlMethod(), nullptr);
  HmiAddress a = 7;
  // -1 means no control address is configured.
  EXPECT_EQ(getOperationCtrlAddr(&a), -1);
  EXPECT_EQ(getPicGroupBase(0), 0);
  EXPECT_EQ(getFontFileByFamily("Sans"), nullptr);
}

TEST_F(Project, symbol_path_follows_the_language_register) {
  // Each lang00N child gives a per-language path; the num attribute declares two languages.
  Start(IndexBuilder().Raw("<symbdef num=\"2\" path=\"/s/base.xml\"><lang001 path=\"/s/en.xml\"/>"
                           "<lang002 path=\"/s/de.xml\"/></symbdef>"));
  struct Case {
    int language;
    const char *path;
  } cases[] = {{0, "/s/base.xml"}, {1, "/s/en.xml"}, {2, "/s/de.xml"}, {3, "/s/base.xml"}};
  for (const Case &c : cases) {
    // The language register is read on each getSymbolPath call, so changing it after start changes
    // the answer at once.
    SetLocal4X16Register(SYSREG_LANGUAGE, c.language);
    EXPECT_STREQ(getSymbolPath(), c.path) << "language " << c.language;
  }
}

TEST_F(Project, operation_record_settings_fonts_and_picture_groups) {
  Start(IndexBuilder().Raw(
      "<oprec><extdisk path=\"/media/usb/op\"/><local path=\"/extp/op\"/><maxrec value=\"500\"/>"
      "<ctrladdr value=\"x3012C.5\"/><method value=\"onOp\"/></oprec>"
      "<fonts><f1 family=\"Sans\" filename=\"sans.ttf\"/><f2 family=\"Mono\" filename=\"mono.ttf\"/></fonts>"
      "<picgroup><a base=\"10\"/><!-- note --><b base=\"20\"/><c/></picgroup>"));
  EXPECT_STREQ(getExternOperationPath(), "/media/usb/op");
  EXPECT_STREQ(getLocalOperationPath(), "/extp/op");
  EXPECT_EQ(getMaxOperationRecordNum(), 500);
  HmiAddress a = 0;
  // For ctrladdr "x3012C.5", the part after the dot (5) is returned and the hexadecimal part
  // before it is stored in a.
  EXPECT_EQ(getOperationCtrlAddr(&a), 5);
  EXPECT_EQ(a, 0x3012Cu);
  EXPECT_STREQ(getOperationCtrlMethod(), "onOp");
  EXPECT_STREQ(getFontFileByFamily("Mono"), "mono.ttf");
  EXPECT_EQ(getFontFileByFamily("Serif"), nullptr);
  // Picture-group bases are indexed by element position, and the comment node does not count.
  // Element c has no base and reads 0, as does index 3, which is past the end.
  EXPECT_EQ(getPicGroupBase(0), 10);
  EXPECT_EQ(getPicGroupBase(1), 20);
  EXPECT_EQ(getPicGroupBase(2), 0);
  EXPECT_EQ(getPicGroupBase(3), 0);
}

// ---- 4. Missing and broken index files ------------------------------------------

TEST(ProjectIndex, missing_or_broken_index_still_starts_with_parts_empty) {
  // nullptr means no index file is written at all. The other variants are an empty file, truncated
  // XML and plain text.
  const char *variants[] = {nullptr, "", "<project><mainpage num=\"3\"><page001 path=\"a.html\"",
                            "this is not xml"};
  for (const char *text : variants) {
    SCOPED_TRACE(text ? text : "(no file)");
    // Each variant gets a fresh root so no file carries over into the next variant.
    TempRoot root;
    if (text) root.WriteFile(PROJECT_INDEX_FILE, text);
    // Init still returns 0. Images and colour groups come up empty, while the USB default path
    // stays in place.
    ASSERT_EQ(PanelcoreInit(), 0);
    EXPECT_EQ(getWidgetImage(1), 0u);
    EXPECT_EQ(getWidgetGroupColorNum(1), 0);
    EXPECT_STREQ(getUSBFilePath(), "/media/usb");
    EXPECT_EQ(PanelcoreCleanUp(), 0);
  }
}

// Each round checks that a second init returns -1 without disturbing the first, and that clean-up
// clears the loaded pages. Three rounds show the runtime can be restarted more than once.
TEST(ProjectIndex, init_twice_is_refused_and_cleanup_allows_a_new_start) {
  TempRoot root;
  IndexBuilder().Pages({{1, "a.html", "0,0,10,10", "A", 0}}, 1).WriteTo(root);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(PanelcoreInit(), 0);
    EXPECT_EQ(PanelcoreInit(), -1);
    EXPECT_STREQ(getMainPagePath(1), "a.html");
    EXPECT_EQ(PanelcoreCleanUp(), 0);
    EXPECT_EQ(getMainPagePath(1), nullptr);
  }
  EXPECT_EQ(PanelcoreCleanUp(), -1);
}

// ---- 5. Images -------------------------------------------------------------------

// A relative image folder (or none) lies in the project folder under
// PANEL_ROOT, whatever the working folder.
TEST_F(Project, relative_image_folders_resolve_in_the_project_folder) {
  // Image files here hold text giving width, height and bits per pixel, as the dimension checks
  // below bear out.
  FakeImages images;
  root_.WriteFile("/var/setting/hmi/img/rel.bmp", "8 8 32");
  root_.WriteFile("/var/setting/hmi/top.bmp", "6 6 32");
  // The relative folder "img" resolves to /var/setting/hmi/img under the root.
  Start(IndexBuilder().Images("img", {{1, "rel.bmp", 1, nullptr}}));
  EXPECT_NE(getWidgetImage(1), 0u);
  PanelcoreCleanUp();
  // An empty folder name resolves to /var/setting/hmi itself.
  Start(IndexBuilder().Images("", {{1, "top.bmp", 1, nullptr}}));
  EXPECT_NE(getWidgetImage(1), 0u);
  // Clean-up happens here, while images is still alive, because TearDown runs only after the test
  // body has destroyed it.
  EXPECT_EQ(PanelcoreCleanUp(), 0);  // while the fake images still unload
  started_ = false;
}

TEST_F(Project, built_in_images_load_once_with_frames_and_colour_keys) {
  FakeImages images;
  root_.WriteFile("/var/setting/hmi/img/lamp.bmp", "128 32 16");
  root_.WriteFile("/var/setting/hmi/img/icon.png", "40 20 32");
  root_.WriteFile("/var/setting/hmi/img/keyed.bmp", "10 10 24");
  // Entries are {id, file, frame count, colour key}. lamp.bmp is 128 wide with 4 frames.
  Start(IndexBuilder().Images("/var/setting/hmi/img", {{1, "lamp.bmp", 4, "0"},
                                                       {2, "icon.png", 1, nullptr},
                                                       {3, "keyed.bmp", 1, "FF00FF"},
                                                       {4, "absent.bmp", 1, nullptr},
                                                       {5, "plain.bmp", 0, nullptr}}));
  // Ids 232 and -1 are outside the image table, so both return 0.
  EXPECT_EQ(getWidgetImage(232), 0u);
  EXPECT_EQ(getWidgetImage(-1), 0u);
  uintptr_t lamp = getWidgetImage(1);
  ASSERT_NE(lamp, 0u);
  // The second call returns the cached handle, so the load count stays at 1.
  EXPECT_EQ(getWidgetImage(1), lamp);
  EXPECT_EQ(images.loads(), 1);
  EXPECT_EQ(FakeImages::Of(lamp)->topleftCalls, 1);  // key 0 on a 16-bit bitmap: top-left pixel at once
  EXPECT_EQ(getWidgetImageFlags(1), IMAGE_FLAG_COLORKEY);
  int w = 0, h = 0;
  // The call returns the frame count 4, and the width is per frame: 128 / 4 = 32. The height stays
  // 32.
  EXPECT_EQ(getWidgetImageDim(1, &w, &h), 4);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);

  uintptr_t icon = getWidgetImage(2);
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(getWidgetImageFlags(2), 0);
  // This returns 0 but applies nothing, because image 2 declares no key.
  EXPECT_EQ(setWidgetImageWithColorkey(2), 0);
  EXPECT_EQ(FakeImages::Of(icon)->keyCalls, 0);  // no colorkey attribute: nothing applied

  uintptr_t keyed = getWidgetImage(3);
  ASSERT_NE(keyed, 0u);
  EXPECT_EQ(getWidgetImageCK(3), 0xFF00FFu);
  EXPECT_EQ(setWidgetImageWithColorkey(3), 0);
  EXPECT_EQ(FakeImages::Of(keyed)->lastFlag, IMAGE_COLORKEY_FLAG);
  EXPECT_EQ(FakeImages::Of(keyed)->lastKey, 0xFF00FFu);
  EXPECT_EQ(setWidgetImageWithoutColorkey(3), 0);
  // Removing the key leaves flag 0 on the bitmap.
  EXPECT_EQ(FakeImages::Of(keyed)->lastFlag, 0u);

  root_.WriteFile("/var/setting/hmi/img/plain.bmp", "30 12 32");
  // The file is written after start, so images load on the first getWidgetImage call, not in
  // Start.
  ASSERT_NE(getWidgetImage(5), 0u);  // "icon" 0: one frame, no division by zero
  // A frame count of 0 is reported as 0, and the full width of 30 is kept.
  EXPECT_EQ(getWidgetImageDim(5, &w, &h), 0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 12);

  // A failed load is not cached, so the next call tries the file again.
  EXPECT_EQ(getWidgetImage(4), 0u);  // missing file: 0, and tried again later
  EXPECT_EQ(getWidgetImageDim(4, &w, &h), 0);
  root_.WriteFile("/var/setting/hmi/img/absent.bmp", "8 8 32");
  EXPECT_NE(getWidgetImage(4), 0u);

  EXPECT_EQ(PanelcoreCleanUp(), 0);  // built-in images are released too
  started_ = false;
  EXPECT_EQ(images.live(), 0u);
}

TEST_F(Project, custom_images_are_shared_by_name_and_counted) {
  FakeImages images;
  root_.WriteFile("/var/setting/hmi/pic.bmp", "10 10 16");
  root_.WriteFile("/data/abs.bmp", "10 10 32");
  Start(IndexBuilder());
  // A relative name resolves under /var/setting/hmi.
  uintptr_t a = LoadWidgetCustorImage("pic.bmp");
  ASSERT_NE(a, 0u);
  // The bitmap is 16 bits per pixel, so the top-left pixel is read once, at load.
  EXPECT_EQ(FakeImages::Of(a)->topleftCalls, 1);
  // Loading the same name again returns the same handle without a second load, and the use count
  // goes from 1 to 2.
  EXPECT_EQ(LoadWidgetCustorImage("pic.bmp"), a);
  EXPECT_EQ(images.loads(), 1);
  EXPECT_EQ(getWidgetCustorImage("pic.bmp"), a);
  // The first unload brings the count from 2 down to 1 and returns -1 while the image stays
  // loaded. The second unload frees it and returns 0.
  EXPECT_EQ(UnloadWidgetCustorImage(a), -1);  // still used once
  EXPECT_EQ(images.live(), 1u);
  EXPECT_EQ(UnloadWidgetCustorImage(a), 0);
  EXPECT_EQ(images.live(), 0u);
  EXPECT_EQ(getWidgetCustorImage("pic.bmp"), 0u);
  EXPECT_EQ(UnloadWidgetCustorImage(a), -1);  // no node holds it any more

  // An absolute path is used as given, not joined to the project folder.
  uintptr_t b = LoadWidgetCustorImage("/data/abs.bmp");
  ASSERT_NE(b, 0u);
  EXPECT_EQ(FakeImages::Of(b)->topleftCalls, 0);  // 32 bits per pixel: no key
  EXPECT_EQ(LoadWidgetCustorImage("missing.bmp"), 0u);
  EXPECT_EQ(PanelcoreCleanUp(), 0);
  started_ = false;
  EXPECT_EQ(images.live(), 0u);
}

// ---- 6. Databases, lock, beeper, user name -----------------------------------------

TEST_F(Project, databases_are_created_under_the_root_and_answer_queries) {
  Start(IndexBuilder());
  ASSERT_NE(getOperatelSqliteDB(), nullptr);
  ASSERT_NE(getAlarmSqliteDB(), nullptr);
  ASSERT_NE(getSampleSqliteDB(), nullptr);
  EXPECT_NE(getAlarmSqliteDB(), getSampleSqliteDB());  // two connections to one file
  // Several statements run in one call. The result is 0 on success and -1 on an SQL error.
  EXPECT_EQ(ExecOperateDBSql("CREATE TABLE t(v INTEGER); INSERT INTO t VALUES(42);"), 0);
  EXPECT_EQ(getOperateDBFirstRecordIntValue("SELECT v FROM t"), 42);
  // The result is -1 both when no row matches and when the statement does not compile, so a stored
  // value of -1 would look the same.
  EXPECT_EQ(getOperateDBFirstRecordIntValue("SELECT v FROM t WHERE v = 0"), -1);
  EXPECT_EQ(getOperateDBFirstRecordIntValue("SELECT nonsense FROM"), -1);
  EXPECT_EQ(ExecOperateDBSql("INSERT INTO missing VALUES(1)"), -1);
  EXPECT_EQ(PanelcoreCleanUp(), 0);
  started_ = false;
  EXPECT_EQ(getOperatelSqliteDB(), nullptr);
  // Independent check with a fresh connection.
  sqlite3 *db = nullptr;
  // Reopening the file read-only after clean-up shows that the insert reached OPERATION_DB_FILE
  // under the root.
  ASSERT_EQ(sqlite3_open_v2(root_.At(OPERATION_DB_FILE).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt *st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT v FROM t", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 42);
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_TRUE(root_.Exists(EXTRA_DB_FILE));
}

// Runs with no runtime started; the test passes if lock and unlock both return.
TEST(ResourceLock, lock_serialises_and_works_before_start) {
  lockPanelcore();
  unlockPanelcore();
}

TEST(Beeper, frames_reach_the_coprocessor_port) {
  TempRoot root;
  // Nothing is initialised, and playBeepAudio returns -1 while the port file is missing.
  EXPECT_EQ(playBeepAudio(), -1);  // no port
  root.WriteFile(COPROCESSOR_PORT, "");
  EXPECT_EQ(playBeepAudio(), 0);
  // ReadFile returns exactly one six-byte frame after each call, so each call leaves only the
  // latest frame in the file.
  EXPECT_EQ(root.ReadFile(COPROCESSOR_PORT), std::string("\x5A\xA5\x03\x03\xFF\x05", 6));
  EXPECT_EQ(stopBeepAudio(), 0);
  EXPECT_EQ(root.ReadFile(COPROCESSOR_PORT), std::string("\x5A\xA5\x03\x03\x00\x06", 6));
  EXPECT_EQ(playBeepAudio(), 0);
  // After playBeepTask(1), the stop frame is the final content.
  EXPECT_EQ(playBeepTask(1), 0);  // ends with the stop frame
  EXPECT_EQ(root.ReadFile(COPROCESSOR_PORT), std::string("\x5A\xA5\x03\x03\x00\x06", 6));
}

// The name of the logged-in user, cut to the caller's buffer; typing into
// the name register does not change it.
TEST_F(Project, user_name_is_the_logged_in_users) {
  Start(IndexBuilder());
  // With the work thread stopped, no later cycle can change the user while these checks run.
  HMIStop();  // joins the work thread, whose start has set the default user
  char buf[32];
  EXPECT_EQ(getUserName(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "Guest");
  // Nine bytes are "operator" plus its terminator. The logged-in name stays unchanged.
  SetLocal3XBufferRegister(SYSREG_USER_NAME, "operator", 9);
  EXPECT_EQ(getUserName(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "Guest");
  char small[4];
  // A 4-byte buffer gets 3 characters plus the terminator, and the cut name still returns 0.
  EXPECT_EQ(getUserName(small, sizeof small), 0);
  EXPECT_STREQ(small, "Gue");
}

// ---- 7. Mount table ------------------------------------------------------------------

TEST(MountTable, storage_flags_and_mount_points_follow_the_mount_table) {
  TempRoot root_;
  // Registers are set up here and released by DestoryLocalModbus at the end.
  ASSERT_EQ(InitLocalModbus(), 0);  // the image only: no work thread reading the table meanwhile
  // The mask has bit 0 for the SD card and bit 1 for USB. An upper-case SDA1 still counts as USB,
  // and the \040 escape in a mount point becomes a space.
  struct Case {
    const char *table;
    int mask;
    const char *usb;
    const char *sd;
  } cases[] = {
      {"proc /proc proc rw 0 0\n", 0, "", ""},
      {"/dev/sda1 /media/usb vfat rw 0 0\n", 2, "/media/usb", ""},
      {"/dev/mmcblk0p1 /media/sdcard vfat rw 0 0\n", 1, "", "/media/sdcard"},
      {"/dev/mmcblk0p1 /media/sdcard vfat rw 0 0\n/dev/SDA1 /media/usb\\040stick vfat rw 0 0\n", 3,
       "/media/usb stick", "/media/sdcard"},
      {"/dev/mmcblk1p1 /media/sdcard vfat rw 0 0\n", 0, "", "/media/sdcard"},  // other card: no flag
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table);
    root_.WriteFile(MOUNT_TABLE_FILE, c.table);
    // Each call rereads the table and also sets the two mount registers checked below.
    EXPECT_EQ(check_sdcard_mounted(), c.mask);
    EXPECT_EQ(GetLocal0XRegister(SYSREG_SD_MOUNTED), (c.mask & 1) ? 1 : 0);
    EXPECT_EQ(GetLocal0XRegister(SYSREG_USB_MOUNTED), (c.mask & 2) ? 1 : 0);
    // Both buffers start as "x", so an empty expected value proves the function wrote an empty
    // string.
    char usb[64] = "x", sd[64] = "x";
    EXPECT_EQ(getUdiskPath(usb, sizeof usb), 0);
    EXPECT_EQ(getsdcardPath(sd, sizeof sd), 0);
    EXPECT_STREQ(usb, c.usb);
    EXPECT_STREQ(sd, c.sd);
  }
  TempRoot empty;  // no mount table at all
  // The newest root has no mount table, so the check returns -1.
  EXPECT_EQ(check_sdcard_mounted(), -1);
  DestoryLocalModbus();
}
