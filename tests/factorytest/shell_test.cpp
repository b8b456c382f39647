// Application shell: page table, header, language switch, home page.
//   1. Page table: every id builds its class, other ids leave the body empty,
//      the same id does not rebuild, a new id drops the old page (deferred).
//   2. Header: six tabs in order with translated titles; choosing a tab opens
//      its page; a page without a tab can be chosen at start.
//   3. Language switch from the home page: setting file, tab titles and page
//      rebuilt within the event loop, combo box on "English".
//   4. Home page: version text from "/proc/version", layout with and without
//      the test-ended marker.
//   5. Actions: reboot, hand-over and test end run their commands; markers and
//      flags are recorded only when the command succeeded; No changes nothing.
//   6. Navigation: every page has a tab; a page opened at start marks its tab.
//   7. Labels and buttons fit their texts in both languages on every page.
//   8. Message boxes: styled, buttons big enough for a finger.
//   9. Report views: newest line in sight, operator's scroll kept, bounded.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "body_widget.h"
#include "head_widget.h"
#include "page_table.h"
#include "pages/start_page.h"
#include "pages/tool_production_test.h"
#include "tests/factorytest/veko_test_support.h"
#include "veko_platform.h"
#include "veko_settings.h"
#include "veko_text_view.h"
#include "veko_tester.h"
#include "veko_translator.h"
#include "veko_utility.h"

using vekotest::BoxAnswerer;
using vekotest::CommandLog;
using vekotest::WaitFor;

namespace {

// Writes the setting before reloading the translator, so widgets built afterwards read their texts
// in that language. The ASSERT inside this void helper ends only the helper on failure, not the
// calling test.
void UseLanguage(const char* language) {
  ASSERT_EQ(VekoSettings::GetInstance()->SetValue("Language", language), 0);
  VekoTranslator::Reload();
}

// 1 ---------------------------------------------------------------------------
TEST(PageTable, binds_each_id_to_its_class) {
  // Indexed by page id, so entry 0 is a null placeholder and ids 1 to 10 map to the class each one
  // builds.
  const char* expected[] = {nullptr,        "StartPage",          "BasicTester",  "SerialPortTester",
                            "SqlTester",    "ToolProductionTest", "ToolWifiTest", "VoiceTester",
                            "CanTester",    "ToolVncTest",        "CameraTester"};
  BodyWidget body(nullptr);
  // Each pass opens a different id, so the previous page is dropped on a deferred basis. The
  // Settle at the end of the loop lets each dropped page be deleted before the next one is built.
  for (int id = 1; id <= 10; ++id) {
    body.OpenPage(id);
    ASSERT_NE(body.Page(), nullptr) << id;
    EXPECT_STREQ(body.Page()->metaObject()->className(), expected[id]) << id;
    EXPECT_EQ(body.PageId(), id);
    EXPECT_EQ(body.Page()->parentWidget(), &body);
    // The static table entry for the id has to name the same class that the body actually built.
    EXPECT_STREQ(VekoFindPage(id)->className, expected[id]);
    vekotest::Settle();
  }
}

// The ids 0, 11, -1 and 100 lie outside 1 to 10. Each one must leave no page and report id 0, even
// straight after a valid page was open.
TEST(PageTable, leaves_the_body_empty_for_unknown_ids) {
  BodyWidget body(nullptr);
  body.OpenPage(1);
  QPointer<QWidget> old = body.Page();
  for (int id : {0, 11, -1, 100}) {
    body.OpenPage(id);
    EXPECT_EQ(body.Page(), nullptr) << id;
    EXPECT_EQ(body.PageId(), 0) << id;
  }
  // The page from id 1 is only deleted once the event loop runs, which is why the QPointer is
  // checked after Settle and not before.
  vekotest::Settle();
  EXPECT_TRUE(old.isNull());
}

TEST(PageTable, same_id_keeps_the_page_and_a_new_id_drops_it_after_the_caller_returns) {
  BodyWidget body(nullptr);
  body.OpenPage(2);
  QPointer<QWidget> first = body.Page();
  // Reopening the id already shown must return the very same object, not a fresh instance.
  body.OpenPage(2);
  EXPECT_EQ(body.Page(), first.data());
  body.OpenPage(3);
  // Still alive here: the request may have come from one of its own slots.
  ASSERT_FALSE(first.isNull());
  // The old page is hidden and taken out of the layout at once, but it is deleted only later, so
  // it stays safe to touch until the caller returns.
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(body.layout()->indexOf(first), -1);
  vekotest::Settle();
  EXPECT_TRUE(first.isNull());
  EXPECT_STREQ(body.Page()->metaObject()->className(), "SerialPortTester");
}

// 2 ---------------------------------------------------------------------------
QStringList TabTitles(VekoTester& window) {
  QStringList titles;
  QTabWidget* tabs = window.GetHead()->Tabs();
  for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
  return titles;
}

TEST(Header, carries_the_six_everyday_tabs_first_then_the_station_pages) {
  UseLanguage("chinese");
  VekoTester window(nullptr);
  // The titles are split on single spaces, so any title that contains a space would break this
  // comparison.
  EXPECT_EQ(TabTitles(window), QString::fromUtf8("首页 基本 串口 WIFI 音频 CAN 数据库 生产 VNC 相机").split(' '));
  QList<int> ids;
  QTabWidget* tabs = window.GetHead()->Tabs();
  for (int i = 0; i < tabs->count(); ++i) ids << qobject_cast<HeadTabWidget*>(tabs->widget(i))->GetPageId();
  // Tab index i opens page id ids[i]; for example, index 3 opens id 6 and index 6 opens id 4, so
  // the station pages sit behind the everyday tabs.
  EXPECT_EQ(ids, (QList<int>{1, 2, 3, 6, 7, 8, 4, 5, 9, 10}));
  EXPECT_EQ(tabs->objectName(), QString("menuTab"));
  EXPECT_EQ(window.GetHead()->objectName(), QString("headerWidget"));
  EXPECT_EQ(window.GetBody()->objectName(), QString("bodyWidget"));
  EXPECT_EQ(window.centralWidget()->objectName(), QString("centralWidget"));
  EXPECT_EQ(window.GetHead()->height(), 50);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST(Header, opens_the_home_page_first_and_the_chosen_tab_after) {
  VekoTester window(nullptr);
  // Building the window opens page 1 without any tab being clicked.
  EXPECT_EQ(window.GetBody()->PageId(), 1);
  // Index 3 maps to id 6 and index 5 to id 8, following the order checked in the header test
  // above.
  window.GetHead()->Tabs()->setCurrentIndex(3);
  EXPECT_EQ(window.GetBody()->PageId(), 6);
  EXPECT_STREQ(window.GetBody()->Page()->metaObject()->className(), "ToolWifiTest");
  window.GetHead()->Tabs()->setCurrentIndex(5);
  EXPECT_EQ(window.GetBody()->PageId(), 8);
  vekotest::Settle();
}

// Zero means that no start page was given. Only a positive number after "--page", either as the
// next argument or after "=", selects a page; a missing value, text, a negative number or a bare
// number all give 0.
TEST(Header, start_page_argument_names_any_page) {
  const struct {
    QStringList args;
    int page;
  } cases[] = {
      {{"VekoTest"}, 0},
      {{"VekoTest", "--page", "5"}, 5},
      {{"VekoTest", "--page=9"}, 9},
      {{"VekoTest", "--page"}, 0},
      {{"VekoTest", "--page", "x"}, 0},
      {{"VekoTest", "--page=-3"}, 0},
      {{"VekoTest", "5"}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VekoUtility::StartPageFromArguments(c.args), c.page) << c.args.join(' ').toStdString();
}

// 3 ---------------------------------------------------------------------------
TEST(LanguageSwitch, rebuilds_tabs_and_page_in_english_from_the_event_loop) {
  UseLanguage("chinese");
  VekoTester window(nullptr);
  // Points the global at this stack window while the test runs. It is cleared at the end so no
  // later test sees a pointer to a destroyed window.
  g_mainwnd = &window;
  window.show();
  QPointer<QWidget> home = window.GetBody()->Page();
  auto* combo = home->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->itemText(0), QString::fromUtf8("中文"));
  EXPECT_EQ(combo->itemText(1), QString("English"));

  // The slot only requests the switch. The rebuild happens after control returns to the event
  // loop, so the page that owns the slot is not deleted while the slot is still running.
  combo->setCurrentIndex(1);  // runs the page's own slot
  EXPECT_EQ(window.GetBody()->Page(), home.data());  // nothing rebuilt inside the slot

  // WaitFor keeps running the event loop until the old home page is gone, which is the sign that
  // the deferred rebuild has happened.
  ASSERT_TRUE(WaitFor([&] { return home.isNull(); }));
  EXPECT_EQ(TabTitles(window), QString("Home Basic Serial Wifi Voice CAN DB Product VNC Camera").split(QLatin1Char(0x20)));
  auto* rebuilt = qobject_cast<StartPage*>(window.GetBody()->Page());
  ASSERT_NE(rebuilt, nullptr);
  // The rebuilt page must show English as its combo choice, so that building it does not switch
  // the language straight back.
  EXPECT_EQ(rebuilt->findChild<QComboBox*>()->currentIndex(), 1);
  EXPECT_EQ(rebuilt->findChild<QPushButton*>("btnReboot")->text(), QString("Reboot"));

  // Rooted places the fixed path under the test root, so the test reads the settings file the
  // program just wrote.
  QFile ini(vekotest::Rooted("/etc/veko.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(ini.readAll());
  // The written file must hold a [sys] section whose next line is exactly Language=english, ending
  // the line or the file.
  EXPECT_TRUE(text.contains(QRegularExpression("\\[sys\\]\\s*\\nLanguage=english\\s*(\\n|$)"))) << text.toStdString();

  // And back to Chinese.
  QPointer<QWidget> english = window.GetBody()->Page();
  english->findChild<QComboBox*>()->setCurrentIndex(0);
  ASSERT_TRUE(WaitFor([&] { return english.isNull(); }));
  EXPECT_EQ(TabTitles(window)[0], QString::fromUtf8("首页"));
  // The same value is read back through QSettings under the key sys/Language, proving that the
  // file stays valid INI after being rewritten.
  EXPECT_EQ(QSettings(vekotest::Rooted("/etc/veko.ini"), QSettings::IniFormat).value("sys/Language").toString(),
            QString("chinese"));
  g_mainwnd = nullptr;
}

// An unrecognised language falls back to the Chinese texts and to combo item 0, rather than to an
// empty or English page.
TEST(LanguageSwitch, unknown_setting_shows_chinese_and_item_zero) {
  UseLanguage("klingon");
  StartPage page(nullptr);
  EXPECT_EQ(page.findChild<QComboBox*>()->currentIndex(), 0);
  EXPECT_EQ(page.findChild<QPushButton*>("btnReboot")->text(), QString::fromUtf8("立即重启"));
}

// Constructing the page sets the combo to the current language. That must not count as a user
// choice, so the setting stays unchanged and no command is run.
TEST(LanguageSwitch, building_the_page_never_writes_the_setting) {
  UseLanguage("english");
  CommandLog log;
  StartPage page(nullptr);
  vekotest::Settle();
  EXPECT_EQ(VekoSettings::GetInstance()->GetValue("Language"), QString("english"));
  EXPECT_TRUE(log.Commands().isEmpty());
}

// 4 ---------------------------------------------------------------------------
TEST(HomePage, version_is_the_last_six_words_of_a_long_kernel_line) {
  // The version is taken from the last six space-separated parts of the file, but only when the
  // line has more than six. Six or fewer, an empty file or no file at all give the fixed default
  // text.
  const struct {
    const char* content;  // nullptr: no file
    const char* shown;
  } cases[] = {
      {"Linux version 3.10.65 (builder@host) (gcc 5.3) #1 SMP PREEMPT Tue Oct 18 10:11:12 CST 2022\n",
       "Tue Oct 18 10:11:12 CST 2022"},
      {"one two three four five six\n", "V1.1 Build 2022-10-18"},
      {"one two three four five six seven\n", "two three four five six seven"},
      {"a  b c d e f\n", " b c d e f"},  // the empty part between the spaces counts
      {"", "V1.1 Build 2022-10-18"},
      {nullptr, "V1.1 Build 2022-10-18"},
  };
  for (const auto& c : cases) {
    if (c.content)
      vekotest::WriteRootFile("/proc/version", c.content);
    else
      vekotest::RemoveRootFile("/proc/version");
    EXPECT_EQ(StartPage::GetOsVersion(), QString(c.shown)) << (c.content ? c.content : "(none)");
  }
  // Here the line has eight parts, "Linux version 5 x y z w v u", so the label shows the last six,
  // "x y z w v u".
  vekotest::WriteRootFile("/proc/version", "Linux version 5 x y z w v u\n");
  StartPage page(nullptr);
  EXPECT_EQ(page.findChild<QLabel*>("versionLabel")->text(), QString("x y z w v u"));
  vekotest::RemoveRootFile("/proc/version");
}

// Assumes the page lays out its widgets in a QGridLayout. It reports the grid row of the given
// widget.
int RowOf(StartPage& page, QWidget* w) {
  auto* grid = qobject_cast<QGridLayout*>(page.layout());
  int row = -1, column, rowSpan, columnSpan;
  grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
  return row;
}

TEST(HomePage, has_all_three_actions_until_the_test_ended) {
  vekotest::RemoveRootFile("/etc/qttestend");
  StartPage page(nullptr);
  EXPECT_FALSE(page.TestEnded());
  for (const char* name : {"btnReboot", "btnSwitchHMI", "btnTestEnd"})
    EXPECT_NE(page.findChild<QPushButton*>(name), nullptr) << name;
  // With all three action buttons present, the test-end button sits on row 4 and the filler below
  // it on row 5.
  EXPECT_EQ(RowOf(page, page.findChild<QWidget*>("fillerWidget")), 5);
  EXPECT_EQ(RowOf(page, page.findChild<QPushButton*>("btnTestEnd")), 4);
}

TEST(HomePage, keeps_only_reboot_once_the_test_ended) {
  vekotest::WriteRootFile("/etc/qttestend", "");
  StartPage page(nullptr);
  EXPECT_TRUE(page.TestEnded());
  EXPECT_NE(page.findChild<QPushButton*>("btnReboot"), nullptr);
  EXPECT_EQ(page.findChild<QPushButton*>("btnSwitchHMI"), nullptr);
  EXPECT_EQ(page.findChild<QPushButton*>("btnTestEnd"), nullptr);
  // With two of the buttons gone, the filler moves up one row to row 4.
  EXPECT_EQ(RowOf(page, page.findChild<QWidget*>("fillerWidget")), 4);
  vekotest::RemoveRootFile("/etc/qttestend");
}

TEST(HomePage, a_folder_named_like_the_marker_is_not_an_ended_test) {
  // Only a regular file at the marker path counts as an ended test; a directory with the same name
  // must not.
  QDir().mkpath(vekotest::Rooted("/etc/qttestend"));
  StartPage page(nullptr);
  EXPECT_FALSE(page.TestEnded());
  QDir().rmdir(vekotest::Rooted("/etc/qttestend"));
}

// 5 ---------------------------------------------------------------------------
TEST(HomeActions, reboot_syncs_then_reboots_through_the_runner) {
  CommandLog log;
  StartPage page(nullptr);
  // CommandLog records the commands instead of running them, so the order "sync" then "reboot" can
  // be checked without rebooting anything.
  page.findChild<QPushButton*>("btnReboot")->click();
  EXPECT_EQ(log.Commands(), QStringList({"sync", "reboot"}));
}

// Lets "touch" really run (it only makes a file under the temporary root);
// every other command is recorded only.
int TouchForReal(const QStringList& argv) {
  // Every command other than "touch" is reported as a success with status 0.
  return argv.first() == "touch" ? VekoRunCommandUnhooked(argv) : 0;
}

struct MarkerCase {
  const char* button;
  const char* marker;
  const char* question;
  const char* confirmed;
};
// For each button, this holds the marker file it creates, the question asked first, and the text
// shown when the marker is already set.
const MarkerCase kMarkers[] = {
    {"btnSwitchHMI", "/etc/sw2hmi", "Are you sure switch the HMI system?", "Confirmed switching HMI system!"},
    {"btnTestEnd", "/etc/qttestend", "Confirm that the testing has been completed?", "Confirmed testing completed!"},
};

// The HMI switch is remembered in the static s_switchHmi, while the test end is read back through
// the page's TestEnded.
bool Flag(const MarkerCase& c, StartPage& page) {
  return QString(c.button) == "btnSwitchHMI" ? StartPage::s_switchHmi : page.TestEnded();
}

TEST(HomeActions, no_changes_nothing) {
  UseLanguage("english");
  for (const MarkerCase& c : kMarkers) {
    // The static flag outlives every page, so it is reset before each case and again at the end of
    // the yes test.
    StartPage::s_switchHmi = false;
    vekotest::RemoveRootFile(c.marker);
    CommandLog log;
    StartPage page(nullptr);
    // BoxAnswerer answers each message box, in order, with the given button text, and Seen lists
    // the texts of the boxes it answered.
    BoxAnswerer answers({"Cancel"});
    page.findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(answers.Seen(), QStringList({c.question})) << c.button;
    EXPECT_TRUE(log.Commands().isEmpty()) << c.button;
    EXPECT_FALSE(Flag(c, page)) << c.button;
    // Cancel must leave no marker behind and must run no command at all.
    EXPECT_FALSE(QFileInfo::exists(vekotest::Rooted(c.marker))) << c.button;
  }
}

TEST(HomeActions, yes_makes_the_marker_syncs_and_a_second_press_only_informs) {
  UseLanguage("english");
  for (const MarkerCase& c : kMarkers) {
    StartPage::s_switchHmi = false;
    vekotest::RemoveRootFile(c.marker);
    CommandLog log;
    log.status = TouchForReal;
    StartPage page(nullptr);
    {
      BoxAnswerer answers({"OK"});
      page.findChild<QPushButton*>(c.button)->click();
      EXPECT_EQ(answers.Seen(), QStringList({c.question})) << c.button;
    }
    const QString marker = vekotest::Rooted(c.marker);
    // Confirming runs "touch" on the rooted marker path and then "sync", and nothing else.
    EXPECT_EQ(log.Commands(), QStringList({"touch " + marker, "sync"})) << c.button;
    EXPECT_TRUE(QFileInfo(marker).isFile()) << c.button;
    EXPECT_TRUE(Flag(c, page)) << c.button;

    // The second press finds the flag already set, so it only shows the confirmation text and runs
    // nothing.
    BoxAnswerer again({"OK"});
    page.findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(again.Seen(), QStringList({c.confirmed})) << c.button;
    EXPECT_EQ(log.Commands().size(), 2) << c.button;  // nothing run the second time
    vekotest::RemoveRootFile(c.marker);
  }
  StartPage::s_switchHmi = false;
}

TEST(HomeActions, a_failed_touch_records_nothing_and_says_so) {
  UseLanguage("english");
  const struct {
    const char* name;
    std::function<int(const QStringList&)> status;
  } failures[] = {
      {"non_zero_status", [](const QStringList& argv) { return argv.first() == "touch" ? 1 : 0; }},
      {"could_not_start", [](const QStringList& argv) { return argv.first() == "touch" ? -1 : 0; }},
      {"status_zero_but_no_file", [](const QStringList&) { return 0; }},
  };
  for (const auto& failure : failures) {
    for (const MarkerCase& c : kMarkers) {
      StartPage::s_switchHmi = false;
      vekotest::RemoveRootFile(c.marker);
      CommandLog log;
      log.status = failure.status;
      StartPage page(nullptr);
      // Two answers are queued: one for the question, and one for the "Failed!" box that follows
      // the failed touch.
      BoxAnswerer answers({"OK", "OK"});
      page.findChild<QPushButton*>(c.button)->click();
      EXPECT_EQ(answers.Seen(), QStringList({c.question, "Failed!"})) << failure.name << " " << c.button;
      EXPECT_FALSE(Flag(c, page)) << failure.name << " " << c.button;
      EXPECT_FALSE(QFileInfo::exists(vekotest::Rooted(c.marker))) << failure.name;
    }
  }
}

TEST(HomeActions, real_runner_runs_without_a_shell) {
  // The spaces and the semicolon end up in the created file name exactly as given, because the
  // arguments reach the program without a shell interpreting them.
  const QString odd = vekotest::Rooted("/etc/name with spaces; rm -rf x");
  EXPECT_EQ(VekoRunCommandUnhooked({"touch", odd}), 0);
  EXPECT_TRUE(QFileInfo(odd).isFile());
  QFile::remove(odd);
  // A program that cannot be started gives -1, "false" gives its exit status of 1, and an empty
  // argument list gives -1 without anything being run.
  EXPECT_EQ(VekoRunCommandUnhooked({"/nonexistent/tool"}), -1);
  EXPECT_EQ(VekoRunCommandUnhooked({"false"}), 1);
  EXPECT_EQ(VekoRunCommandUnhooked({}), -1);
}

}  // namespace

namespace {

// 6 ---------------------------------------------------------------------------
int CurrentTabPage(VekoTester& window) {
  // Reads the page id of the tab currently marked in the header.
  QTabWidget* tabs = window.GetHead()->Tabs();
  return qobject_cast<HeadTabWidget*>(tabs->currentWidget())->GetPageId();
}

TEST(Navigation, every_page_opens_from_its_tab_and_the_marked_tab_is_the_page_shown) {
  VekoTester window(nullptr);
  QTabWidget* tabs = window.GetHead()->Tabs();
  QSet<int> reached;
  // Walking backwards from the last tab makes every setCurrentIndex an actual change, including
  // the final one to index 0. Starting forward at index 0 would not change the tab and would open
  // nothing.
  for (int i = tabs->count() - 1; i >= 0; --i) {
    tabs->setCurrentIndex(i);
    reached.insert(window.GetBody()->PageId());
    EXPECT_EQ(CurrentTabPage(window), window.GetBody()->PageId());
    vekotest::Settle();
  }
  // All ten ids have to be reached, so every page has at least one tab.
  EXPECT_EQ(reached, (QSet<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(Navigation, a_start_page_marks_its_tab_so_home_still_works) {
  VekoTester window(nullptr);
  // OpenPage returns true for a valid id and marks that page's tab as current. That lets a later
  // tap on Home change the tab and open page 1.
  ASSERT_TRUE(window.OpenPage(5));
  EXPECT_EQ(window.GetBody()->PageId(), 5);
  EXPECT_EQ(CurrentTabPage(window), 5);
  window.GetHead()->Tabs()->setCurrentIndex(0);  // the operator taps Home
  EXPECT_EQ(window.GetBody()->PageId(), 1);
  // An invalid id returns false and leaves the shown page untouched.
  EXPECT_FALSE(window.OpenPage(11));
  EXPECT_EQ(window.GetBody()->PageId(), 1);
  EXPECT_TRUE(window.OpenPage(1));  // the page shown: nothing is rebuilt
  EXPECT_EQ(window.GetBody()->PageId(), 1);
  vekotest::Settle();
}

TEST(Navigation, usage_names_the_page_option_and_every_id) {
  const QString usage = QString::fromLatin1(VekoUtility::Usage());
  EXPECT_TRUE(usage.contains("--page <id>"));
  // Each id is looked for with a space on both sides, so that "1" is not found inside "10".
  for (int id = 1; id <= 10; ++id) EXPECT_TRUE(usage.contains(QString(" %1 ").arg(id))) << id;
}

// 7 ---------------------------------------------------------------------------
// Every label and button shows its whole text in the style sheet's font.
void ExpectLabelsFit(QWidget* page, const char* language) {
  for (QLabel* label : page->findChildren<QLabel*>()) {
    // Empty labels are skipped, and so are word-wrapped ones, whose text may take up several
    // lines.
    if (label->text().isEmpty() || label->wordWrap()) continue;
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    EXPECT_GE(label->contentsRect().width(), needed)
        << language << " " << page->metaObject()->className() << " '" << label->text().toStdString() << "'";
  }
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
    // Buttons with no text or that are hidden are skipped.
    if (button->text().isEmpty() || !button->isVisible()) continue;
    const int needed = button->fontMetrics().horizontalAdvance(button->text());
    // Check boxes give up 24 pixels of their width and other buttons 4 before being compared with
    // the text width.
    EXPECT_GE(button->width() - (qobject_cast<QCheckBox*>(button) ? 24 : 4), needed)
        << language << " " << page->metaObject()->className() << " button '" << button->text().toStdString() << "'";
  }
}

TEST(Labels, and_buttons_fit_their_texts_in_both_languages_on_every_page) {
  for (const char* language : {"english", "chinese"}) {
    UseLanguage(language);
    VekoTester window(nullptr);
    // Every page is measured at 800 by 480 and after Settle, so the sizes come from a finished
    // layout.
    window.resize(800, 480);
    window.show();
    for (int id = 1; id <= 10; ++id) {
      ASSERT_TRUE(window.OpenPage(id));
      vekotest::Settle();
      ExpectLabelsFit(window.GetBody()->Page(), language);
    }
  }
}

// 8 ---------------------------------------------------------------------------
TEST(MessageBoxes, are_styled_with_finger_sized_buttons) {
  UseLanguage("english");
  QSize okSize;
  QString okText;
  int textFontPx = 0;
  QTimer probe;
  // ShowInformation blocks in the box's own event loop. This timer fires inside that loop, records
  // the box's first button and text font, and clicks the button so that the call returns.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    QAbstractButton* ok = box->buttons().value(0);
    okSize = ok->size();
    okText = ok->text();
    // "qt_msgbox_label" is the object name Qt gives to the text label inside a QMessageBox. If it
    // is not found, the font size stays 0 and the check below fails.
    auto* text = box->findChild<QLabel*>("qt_msgbox_label");
    if (text) textFontPx = text->font().pixelSize();
    EXPECT_FALSE(box->styleSheet().isEmpty());
    ok->click();
  });
  probe.start(5);
  VekoUtility::ShowInformation(nullptr, "Warning", "Set success!");
  // These values are checked only after the box has closed, since the timer lambda only records
  // them.
  EXPECT_EQ(okText, QString("OK"));
  EXPECT_GE(okSize.width(), 100);
  EXPECT_GE(okSize.height(), 48);
  EXPECT_GE(textFontPx, 24);
}

// 9 ---------------------------------------------------------------------------
TEST(ReportView, keeps_the_newest_of_200_lines_in_sight) {
  UseLanguage("english");
  // Makes sure the device file does not exist under the test root before the page is built.
  vekotest::RemoveRootFile("/dev/ttyS2");
  ToolProductionTest page(nullptr);
  page.resize(800, 430);
  page.show();
  page.OnBtnDetailClicked();
  // Each of the 200 rounds adds one console line to the detail view and one parsed result line, so
  // both views get enough text to scroll.
  for (int i = 0; i < 200; ++i) {
    page.ProcessData(QString("console line %1\n").arg(i).toUtf8());
    page.ParseLine("VEKO_HARD_DDR: ok");
  }
  vekotest::Settle();
  for (QTextEdit* view : {page.DetailView(), page.SummaryView()}) {
    // Each view is made current before it is measured, since a view hidden in the stack may not
    // have a laid-out scroll bar.
    page.Views()->setCurrentWidget(view);
    vekotest::Settle();
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << view->objectName().toStdString();
    EXPECT_EQ(bar->value(), bar->maximum()) << view->objectName().toStdString();
  }
  // The operator scrolls up to read: new text no longer pulls the view down.
  QScrollBar* bar = page.DetailView()->verticalScrollBar();
  page.Views()->setCurrentWidget(page.DetailView());
  // Moves the bar halfway up, the way an operator would to read older lines. The 20 new lines that
  // follow must leave that position unchanged.
  bar->setValue(bar->maximum() / 2);
  const int reading = bar->value();
  for (int i = 0; i < 20; ++i) page.ProcessData("more\n");
  vekotest::Settle();
  EXPECT_EQ(bar->value(), reading);
  bar->setValue(bar->maximum());  // back at the end: following again
  for (int i = 0; i < 20; ++i) page.ProcessData("more\n");
  vekotest::Settle();
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ReportView, holds_a_bounded_history) {
  QTextEdit view;
  // Sets the view to hold at most 100 blocks and 5000 characters, as the checks below confirm.
  VekoSetUpReportView(&view, 100, 5000);
  for (int i = 0; i < 1000; ++i) VekoAppendToView(&view, QString("line %1\n").arg(i));
  EXPECT_LE(view.document()->blockCount(), 100);
  // Trimming drops the oldest lines, so the newest line is still at the end.
  EXPECT_TRUE(view.toPlainText().endsWith("line 999\n"));
  VekoAppendToView(&view, QString(20000, QChar('x')));  // a console that never ends a line
  // QTextDocument::characterCount includes the final paragraph separator, which is why the bound
  // is 5001 rather than 5000.
  EXPECT_LE(view.document()->characterCount(), 5001);
  // A single line that is too long loses its start and keeps its newest characters.
  EXPECT_TRUE(view.toPlainText().endsWith(QString(100, QChar('x'))));
  EXPECT_TRUE(view.isReadOnly());
}

}  // namespace
