// panelsim end to end.
//
// 1. The demo project, headless, on a free Modbus port: a libmodbus client
//    writes coil 0 and holding register 0 while it runs, --tap switches pump
//    2; the client reads coil 1 back; the screenshot shows the pump 1 light
//    lit, the slider knob at 75 % and the pump 2 light lit.
// 2. Broken projects: each gives a non-zero exit and a message naming the
//    file (and line) and the problem.
// 3. Dialogs, page scripts at page open, sessions, screenshots compared
//    with references, Chinese captions, a window under Xvfb.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <fcntl.h>
#if PANELTEST_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/demo_run.h"

namespace fs = std::filesystem;

namespace {

using paneltest::SourceDir;

// The pid of a started panelsim child and the file its output goes to. Keeping them together lets
// every later read and wait use the same file. A pid of -1 means no child yet; the X11 test fills
// both fields by hand for its own fork.
struct SimRun {
  pid_t pid = -1;
  std::string out;  // file holding stdout and stderr
};

// Hands the arguments and output path to paneltest::StartPanelsim and keeps the path for
// paneltest::ReadText.
SimRun Start(const std::vector<std::string> &args, const std::string &outFile) {
  return SimRun{paneltest::StartPanelsim(args, outFile), outFile};
}

// Returns whatever paneltest::WaitPanelsim reports for the pid. The tests compare it with the exit
// codes 0, 1 and 2.
int Wait(const SimRun &r) { return paneltest::WaitPanelsim(r.pid); }

// Gives each test its own scratch folder and removes it afterwards, so screenshots, sessions and
// projects never carry over from one test to the next.
class PanelsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name. Concurrent test processes, and
    // different tests in one binary, never share a folder.
    dir_ = fs::temp_directory_path() / ("panelsim_e2e." + std::to_string(getpid()) + "." +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Demo geometry (examples/demo/pages/plant.page).
constexpr uint32_t kLightOn = 0x20E040;
// The knob colour that the pixel checks at kKnobY look for.
constexpr uint32_t kKnob = 0xF0C020;
// Screen coordinates in the demo's 800x480 screenshot. Each point lies inside the widget named in
// its comment.
constexpr int kPump1X = 75, kPump1Y = 105;      // light on coil 0
constexpr int kPump2X = 355, kPump2Y = 105;     // light on coil 1
// The --tap point of the first test: tapping here switches coil 1, which lights pump 2.
constexpr int kSwitchX = 220, kSwitchY = 105;   // switch on coil 1
// Slider x=40 w=320 knob 20: track 297; value 75 -> centre 11 + 223.
constexpr int kKnobAt75X = 40 + 11 + 223, kKnobAt0X = 40 + 11, kKnobY = 225;

// Runs the demo for 6 s. During the run a Modbus client writes coil 0 and holding register 0, and
// the tap at 1.5 s sets coil 1. The client reads coil 1 back, and then the final screenshot is
// checked pixel by pixel.
TEST_F(PanelsimTest, ModbusWritesAndTapShowOnScreenAndReadBack) {
  // A port found free just now on 127.0.0.1. A port of 0 or less means none could be found, and
  // the test stops.
  const int port = paneltest::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  const std::string png = (dir_ / "shot.png").string();
  // The 6000 ms run leaves time for connecting, both writes and the tap at 1500 ms. The screenshot
  // is taken when the run ends.
  SimRun r = Start({"--headless", "--run-for", "6000", "--screenshot", png, "--modbus-port", std::to_string(port),
                 "--root", (dir_ / "root").string(), "--tap",
                 std::to_string(kSwitchX) + "," + std::to_string(kSwitchY) + "@1500",
                 SourceDir() + "/examples/demo"},
                (dir_ / "out.txt").string());
  ASSERT_GT(r.pid, 0);

  // Only creates the client context; the connection is made in the retry loop below.
  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  ASSERT_NE(ctx, nullptr);
  bool connected = false;
  for (int i = 0; i < 500 && !connected; ++i) {  // up to 10 s for a slow start (sanitizers)
    // The server may not be listening yet, so a refused connect only means try again 20 ms later.
    connected = modbus_connect(ctx) == 0;
    if (!connected) usleep(20000);
  }
  // The output file is attached so a failed start shows panelsim's own messages.
  ASSERT_TRUE(connected) << paneltest::ReadText(r.out);
  // libmodbus returns the number of coils written, so 1 means the single write went through.
  EXPECT_EQ(modbus_write_bit(ctx, 0, 1), 1);
  // The value 75 in holding register 0 is what moves the slider knob to kKnobAt75X.
  EXPECT_EQ(modbus_write_register(ctx, 0, 75), 1);
  // The tap lands at 1.5 s; read coil 1 until it shows (bounded).
  uint8_t coil = 0;
  // At most 150 reads 20 ms apart, about 3 s. That covers the tap at 1.5 s even if the client
  // connected late.
  for (int i = 0; i < 150 && coil == 0; ++i) {
    // An ASSERT, so a broken connection ends the test instead of looping on a read that fails.
    ASSERT_EQ(modbus_read_bits(ctx, 1, 1, &coil), 1);
    if (!coil) usleep(20000);
  }
  EXPECT_EQ(coil, 1) << "the tapped switch did not set coil 1";
  // The client is closed before waiting, so panelsim ends on its --run-for timer with no client
  // attached.
  modbus_close(ctx);
  modbus_free(ctx);

  // Exit code 0 only after the full 6000 ms run. The output is printed when the code differs.
  ASSERT_EQ(Wait(r), 0) << paneltest::ReadText(r.out);
  const std::string out = paneltest::ReadText(r.out);
  // Each of these log lines shows one start step was reached: display, runtime, Modbus address
  // with the chosen port, widgets, and the switch's page script.
  EXPECT_NE(out.find("SDL_InitDC"), std::string::npos);
  EXPECT_NE(out.find("PanelcoreInit"), std::string::npos);
  EXPECT_NE(out.find("127.0.0.1:" + std::to_string(port)), std::string::npos);
  EXPECT_NE(out.find("InitPanelWidgets"), std::string::npos);
  EXPECT_NE(out.find("demo: pump 2 switch -> 1"), std::string::npos) << "the switch's page script did not run";

  SDL_Surface *s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  // The screenshot has the demo's full 800x480 size, so the fixed coordinates above are valid.
  EXPECT_EQ(s->w, 800);
  EXPECT_EQ(s->h, 480);
  EXPECT_EQ(paneltest::ShotPixel(s, kPump1X, kPump1Y), kLightOn) << "pump 1 light after the coil write";
  EXPECT_EQ(paneltest::ShotPixel(s, kPump2X, kPump2Y), kLightOn) << "pump 2 light after the tap";
  EXPECT_EQ(paneltest::ShotPixel(s, kKnobAt75X, kKnobY), kKnob) << "slider knob at 75";
  // The old knob position must no longer show the knob colour. This proves the knob moved, not
  // that the slider simply spans both points.
  EXPECT_NE(paneltest::ShotPixel(s, kKnobAt0X, kKnobY), kKnob) << "slider knob left its 0 position";
  SDL_FreeSurface(s);
}

// A 300 ms run with no client and no tap, as a baseline: both lights are unlit and the knob sits
// at its 0 position.
TEST_F(PanelsimTest, UntouchedDemoShowsEverythingOff) {
  const std::string png = (dir_ / "shot.png").string();
  // A port of 0 lets panelsim take any free port, since nothing connects here.
  SimRun r = Start({"--headless", "--run-for", "300", "--screenshot", png, "--modbus-port", "0", "--root",
                 (dir_ / "root").string(), SourceDir() + "/examples/demo"},
                (dir_ / "out.txt").string());
  ASSERT_EQ(Wait(r), 0) << paneltest::ReadText(r.out);
  SDL_Surface *s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_NE(paneltest::ShotPixel(s, kPump1X, kPump1Y), kLightOn);
  EXPECT_NE(paneltest::ShotPixel(s, kPump2X, kPump2Y), kLightOn);
  EXPECT_EQ(paneltest::ShotPixel(s, kKnobAt0X, kKnobY), kKnob);
  SDL_FreeSurface(s);
}

// ---- Broken projects --------------------------------------------------------

// Waits for the child at most ms; kills it (and fails) when it is still running.
int WaitAtMost(const SimRun &r, int ms) {
  // Polls every 20 ms, so 60000 ms means at most 3000 polls. WNOHANG keeps each poll from
  // blocking.
  for (int waited = 0; waited < ms; waited += 20) {
    int status = 0;
    // A normal exit gives its code. A signal gives 128 plus the signal number, as a shell reports
    // it, so a crash never looks like a clean exit 1.
    if (waitpid(r.pid, &status, WNOHANG) == r.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(20000);
  }
  // A child that is still running is killed and then reaped by Wait, so it does not outlive the
  // test. The -1 result matches no expected code.
  kill(r.pid, SIGKILL);
  Wait(r);
  ADD_FAILURE() << "panelsim did not end within " << ms << " ms";
  return -1;
}

// One broken-project scenario. A null file field means that file is not written, so its absence is
// part of the scenario.
struct BrokenCase {
  const char *name;
  const char *index;     // resource.xml, null = none
  const char *page;      // pages/p.page, null = none
  // Each string is searched for as a substring of the output. Only the first "%D" in a string is
  // replaced by the project path.
  std::vector<const char *> expected;  // exact lines ("%D" = the project folder)
  // Defaults to null, so cases without SQL give only four initialisers.
  const char *sql = nullptr;           // opera.sql, null = none
};

// The page is named on line 4, so a missing page file is reported there.
constexpr const char *kIndex =
    "<?xml version=\"1.0\"?>\n<project>\n<mainpage num=\"1\">\n<page001 path=\"pages/p.page\"/>\n</mainpage>\n"
    "</project>\n";
// An index that names an alarm, a sample and a recipe definition file. The alarm path is absolute,
// while the expected message names the alarm.xml written into the project folder.
constexpr const char *kIndexAlarms =
    "<?xml version=\"1.0\"?>\n<project>\n<alarmdef path=\"/var/setting/hmi/alarm.xml\"/>\n<sampdef path=\"samp.xml\"/>\n"
    "<recipedef path=\"recipe.xml\"/>\n<mainpage num=\"1\"><page001 path=\"pages/p.page\"/></mainpage>\n</project>\n";

// Each case lists every message it must produce. The last case also expects a count of three
// problems, so problems are gathered rather than stopping at the first.
const BrokenCase kBroken[] = {
    {"no index", nullptr, nullptr, {"%D/resource.xml: missing (every project needs its index resource.xml)"}},
    {"index not XML", "<project><mainpage>", nullptr, {"%D/resource.xml:1: not well-formed XML"}},
    {"index without pages", "<?xml version=\"1.0\"?><project/>", nullptr, {"%D/resource.xml:1: no pages"}},
    {"page file missing", kIndex, nullptr, {"%D/resource.xml:4: page file \"pages/p.page\" is missing"}},
    {"unknown statement", kIndex, "page title=x\nbutton id=1\n", {"%D/pages/p.page:2: unknown statement \"button\""}},
    {"unknown widget class", kIndex, "page\nwidget gauge9 id=1 rect=0,0,10,10\n",
     {"%D/pages/p.page:2: unknown widget class \"gauge9\""}},
    {"missing picture", kIndex, "page\n\nwidget indlight id=1 rect=0,0,10,10 image=img/none.png\n",
     {"%D/pages/p.page:3: picture \"img/none.png\" is missing"}},
    {"bad number", kIndex, "page\nwidget indlight id=1 rect=0,0,10,10 safevalue=abc\n",
     {"%D/pages/p.page:2: \"safevalue\" must be a number, found \"abc\""}},
    {"outside its page", kIndex, "page size=100x100\nwidget indlight id=1 rect=90,0,20,10\n",
     {"%D/pages/p.page:2: widget id 1 at 90,0 size 20x10 lies outside its page (100x100)"}},
    {"bad address", kIndex, "page\nwidget indlight id=1 rect=0,0,10,10 addr=coil\n",
     {"%D/pages/p.page:2: addr \"coil\" is not a register address"}},
    {"local address beyond the image", kIndex, "page\nwidget indlight id=1 rect=0,0,10,10 addr=x3FFFF\n",
     {"%D/pages/p.page:2: addr \"x3FFFF\" is not a register address"}},
    {"followed address", kIndex, "page\nwidget hmiswitch id=1 rect=0,0,10,10 addr=x10000\nparam addw value=zz\n",
     {"%D/pages/p.page:3: addw \"zz\" is not a register address"}},
    {"duplicate id", kIndex, "page\nwidget indlight id=1 rect=0,0,9,9\nwidget indlight id=1 rect=9,0,9,9\n",
     {"%D/pages/p.page:3: id 1 is used twice (first on line 2)"}},
    {"page commands", kIndex,
     "page\nwidget hmibutton id=1 rect=0,0,9,9\nparam method text=\"dialog:1\"\nparam method text=\"sw:7\"\n",
     {"%D/pages/p.page:3: \"dialog:1\": page 1 has no rect in the project index",
      "%D/pages/p.page:4: \"sw:7\" names no page of the project index"}},
    {"param first", kIndex, "page\nparam draw value=1\n", {"%D/pages/p.page:2: \"param\" before any \"widget\""}},
    {"open quote", kIndex, "page title=\"Plant\n", {"%D/pages/p.page:1: unterminated quoted value"}},
    {"missing script", kIndex, "page\nscript nothere.js\n", {"%D/pages/p.page:2: page script"}},
    {"script error", kIndex, "page\nscript bad.js\n", {"%D/pages/bad.js:2: SyntaxError"}},
    {"definition files", kIndexAlarms, "page\n",
     {"%D/alarm.xml:3: <alarm> readaddr \"pump\" is not a register address",
      "%D/resource.xml:4: <sampdef> file \"samp.xml\" is missing", "%D/recipe.xml:2: not well-formed XML"}},
    {"operation database SQL", kIndex, "page\n",
     {"%D/opera.sql:3: SQL statement fails: no such table: nowhere"},
     "create table t (a);\n-- rows\ninsert into nowhere\n  values (1);\n"},
    {"every problem of a page", kIndex,
     "page size=100x100\nwidget indlight id=1 rect=0,0,10,10 addr=q\nwidget nosuch id=2 rect=0,0,1,1\n"
     "label x=1 y=two text=a\n",
     {"%D/pages/p.page:2: addr \"q\"", "%D/pages/p.page:3: unknown widget class \"nosuch\"",
      "%D/pages/p.page:4: \"y\" must be a number, found \"two\"", "broken project: 3 problems"}},
};

// Each case runs twice, once with --check and once as a real headless run. Both must exit 1, print
// the broken-project line and never reach SDL_InitDC.
TEST_F(PanelsimTest, BrokenProjectsReportEveryProblemAtItsLineAndExitNonZero) {
  for (const BrokenCase &c : kBroken) {
    for (bool check : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (check ? " (--check)" : " (run)"));
      const fs::path project = dir_ / "project";
      // The project folder is rebuilt for each run, so files from the previous case cannot hide or
      // cause a problem.
      fs::remove_all(project);
      fs::create_directories(project / "pages");
      if (c.index) std::ofstream(project / "resource.xml") << c.index;
      if (c.page) std::ofstream(project / "pages/p.page") << c.page;
      if (c.sql) std::ofstream(project / "opera.sql") << c.sql;
      std::ofstream(project / "pages/bad.js") << "var a = 1;\nfunction (\n";
      std::ofstream(project / "alarm.xml") << "<alarms>\n<alarm addr=\"x30000\"/>\n<alarm readaddr=\"pump\"/>\n</alarms>\n";
      std::ofstream(project / "recipe.xml") << "<recipes>\n<recipe a=1/>\n</recipes>\n";
      std::vector<std::string> args{"--headless", "--run-for", "100", "--modbus-port", "0", project.string()};
      if (check) args = {"--check", project.string()};
      SimRun r = Start(args, (dir_ / "out.txt").string());
      // A run that is still going after 60 s is killed and counted as a failure.
      EXPECT_EQ(WaitAtMost(r, 60000), 1);
      const std::string out = paneltest::ReadText(r.out);
      // The loop takes a copy, so replacing "%D" never changes the shared table between the two
      // runs.
      for (std::string expected : c.expected) {
        const size_t d = expected.find("%D");
        if (d != std::string::npos) expected.replace(d, 2, project.string());
        EXPECT_NE(out.find(expected), std::string::npos) << out;
      }
      EXPECT_NE(out.find("panelsim: broken project:"), std::string::npos) << out;
      EXPECT_EQ(out.find("SDL_InitDC"), std::string::npos) << "nothing starts for a broken project";
    }
  }
}

// --check on the working demo exits 0, reports its single page as clean, and starts no display.
TEST_F(PanelsimTest, CheckPassesOnTheDemoWithoutStartingAnything) {
  SimRun r = Start({"--check", SourceDir() + "/examples/demo"}, (dir_ / "out.txt").string());
  EXPECT_EQ(WaitAtMost(r, 30000), 0) << paneltest::ReadText(r.out);
  const std::string out = paneltest::ReadText(r.out);
  EXPECT_NE(out.find("1 pages, no problems"), std::string::npos) << out;
  EXPECT_EQ(out.find("SDL_InitDC"), std::string::npos) << out;
}

// Holds a loopback port open to show that a busy port exits 1 without the success line. A second
// run with port 0 must print the port it actually bound.
TEST_F(PanelsimTest, ModbusPortInUseIsAnErrorAndPortZeroPrintsTheBoundPort) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname both reads and updates this length, so it must start as the buffer size.
  socklen_t len = sizeof a;
  // Binding to port 0 makes the kernel pick a free port. listen then keeps that port occupied.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 1), 0);
  // Reads back the port the kernel chose; ntohs converts it from network byte order.
  ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr *>(&a), &len), 0);
  const int busy = ntohs(a.sin_port);
  SimRun r = Start({"--headless", "--run-for", "100", "--modbus-port", std::to_string(busy), SourceDir() + "/examples/demo"},
                   (dir_ / "out.txt").string());
  EXPECT_EQ(WaitAtMost(r, 30000), 1);
  std::string out = paneltest::ReadText(r.out);
  EXPECT_NE(out.find("Modbus TCP port " + std::to_string(busy) + " on 127.0.0.1 cannot be bound"), std::string::npos) << out;
  EXPECT_EQ(out.find("Modbus TCP on 127.0.0.1:"), std::string::npos) << out;
  // The socket stays open until panelsim has exited, so the port is busy for the whole run.
  close(s);

  SimRun r0 = Start({"--headless", "--run-for", "100", "--modbus-port", "0", SourceDir() + "/examples/demo"},
                    (dir_ / "out0.txt").string());
  EXPECT_EQ(WaitAtMost(r0, 30000), 0);
  out = paneltest::ReadText(r0.out);
  const size_t at = out.find("Modbus TCP on 127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << out;
  // atoi reads the digits after the prefix. A value above 0 shows a real port was printed, not the
  // 0 that was passed in.
  EXPECT_GT(atoi(out.c_str() + at + strlen("Modbus TCP on 127.0.0.1:")), 0) << out;
}

// Without --run-for, only the Modbus write to holding register 9999 with value 3 can end this run.
// The run must then exit 0 and log both stop messages.
TEST_F(PanelsimTest, ModbusStopCommandEndsThePanelsimWithExitZero) {
  const int port = paneltest::FreeLoopbackPort();
  SimRun r = Start({"--headless", "--modbus-port", std::to_string(port), "--root", (dir_ / "root").string(),
                    SourceDir() + "/examples/demo"},
                   (dir_ / "out.txt").string());
  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  ASSERT_NE(ctx, nullptr);
  bool connected = false;
  for (int i = 0; i < 500 && !connected; ++i) {
    connected = modbus_connect(ctx) == 0;
    if (!connected) usleep(20000);
  }
  ASSERT_TRUE(connected) << paneltest::ReadText(r.out);
  // Waits up to 10 s for the running message so the write reaches a started runtime. The wait does
  // not fail on its own if the message never comes.
  for (int i = 0; i < 500 && paneltest::ReadText(r.out).find("panelsim: running") == std::string::npos; ++i) usleep(20000);
  EXPECT_EQ(modbus_write_register(ctx, 9999, 3), 1);
  modbus_close(ctx);
  modbus_free(ctx);
  EXPECT_EQ(WaitAtMost(r, 30000), 0) << paneltest::ReadText(r.out);
  const std::string out = paneltest::ReadText(r.out);
  EXPECT_NE(out.find("the runtime was stopped"), std::string::npos) << out;
  EXPECT_NE(out.find("panelsim: stopped"), std::string::npos) << out;
}

// ---- Dialogs, sessions, pictures ----------------------------------------------

// Page 1 opens page 2 as a dialog; the dialog shows a light on coil 5 and a
// button that closes it.
constexpr const char *kDialogIndex =
    "<?xml version=\"1.0\"?>\n<project>\n<colorgroup><group20 cnum=\"2\"><colr1 value=\"FF303030\"/>"
    "<colr2 value=\"FF20E040\"/></group20></colorgroup>\n<mainpage num=\"2\">\n"
    "<page001 path=\"pages/main.page\" rect=\"0,0,400,300\"/>\n"
    "<page002 path=\"pages/dlg.page\" rect=\"100,50,200,150\" title=\"Dialog\"/>\n</mainpage>\n</project>\n";
// The button at 10,10 with size 60x40 opens page 2 as a dialog. A tap at 40,30 hits its centre.
constexpr const char *kMainPage =
    "page size=400x300 background=102030\n"
    "widget hmibutton id=1 rect=10,10,60,40 bg=405060\nparam method text=\"dialog:2\"\n";
// Inside the dialog, placed at 100,50 by the index, the light covers screen 120..160 by 70..110.
// The close button covers 220..280 by 140..180.
constexpr const char *kDialogPage =
    "page size=200x150 background=A02020\n"
    "widget indlight id=1 rect=20,20,40,40 addr=x10005\nparam draw value=9\n"
    "widget hmibutton id=2 rect=120,90,60,40 bg=E0E0E0\nparam method text=\"closedlg:2\"\n";
// kLit is the second colour of colour group 20 in kDialogIndex. kMainBg and kDialogBg are the two
// page backgrounds.
constexpr uint32_t kMainBg = 0x102030, kDialogBg = 0xA02020, kLit = 0x20E040;

// The session sets coil 5, taps the button, takes a shot after 1000 ms, taps the close button and
// takes a second shot. Both shots fall within the 2500 ms run.
TEST_F(PanelsimTest, DialogOpenedByATapShowsItsWidgetsAndClosesByItsButton) {
  const fs::path project = dir_ / "project";
  fs::create_directories(project / "pages");
  std::ofstream(project / "resource.xml") << kDialogIndex;
  std::ofstream(project / "pages/main.page") << kMainPage;
  std::ofstream(project / "pages/dlg.page") << kDialogPage;
  const std::string open = (dir_ / "open.png").string(), closed = (dir_ / "closed.png").string();
  std::ofstream(dir_ / "session.txt") << "set x10005 1\nwait 300\ntap 40,30\nwait 700\nshot " << open
                                      << "\ntap 250,170   # the close button: dialog at 100,50 + 150,120\nwait 600\nshot "
                                      << closed << "\n";
  SimRun r = Start({"--headless", "--run-for", "2500", "--modbus-port", "0", "--session", (dir_ / "session.txt").string(),
                    project.string()},
                   (dir_ / "out.txt").string());
  ASSERT_EQ(WaitAtMost(r, 60000), 0) << paneltest::ReadText(r.out);
  const std::string out = paneltest::ReadText(r.out);
  // The dialog must log two widget windows, one for its light and one for its close button.
  EXPECT_NE(out.find("dialog page 2 \"page\": 2 widget windows"), std::string::npos) << out;
  SDL_Surface *a = IMG_Load(open.c_str());
  SDL_Surface *b = IMG_Load(closed.c_str());
  ASSERT_TRUE(a && b) << out;
  // 105,55 lies inside the dialog area but outside its widgets, so it shows the dialog background
  // only while the dialog is open.
  EXPECT_EQ(paneltest::ShotPixel(a, 105, 55), kDialogBg) << "dialog shown";
  EXPECT_EQ(paneltest::ShotPixel(a, 140, 90), kLit) << "its light on coil 5";
  // 390,290 lies outside the dialog's 100..300 by 50..200 area, so it shows the main page.
  EXPECT_EQ(paneltest::ShotPixel(a, 390, 290), kMainBg) << "main page around it";
  EXPECT_EQ(paneltest::ShotPixel(b, 105, 55), kMainBg) << "dialog closed by its button";
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);

  // --run-for ends the run while the dialog is still open.
  const std::string shot = (dir_ / "end.png").string();
  // The tap opens the dialog at 300 ms, and the run stops at 1200 ms without closing it. The final
  // screenshot must still show the dialog.
  SimRun r2 = Start({"--headless", "--run-for", "1200", "--modbus-port", "0", "--tap", "40,30@300", "--screenshot", shot,
                     project.string()},
                    (dir_ / "out2.txt").string());
  ASSERT_EQ(WaitAtMost(r2, 60000), 0) << paneltest::ReadText(r2.out);
  SDL_Surface *c = IMG_Load(shot.c_str());
  ASSERT_NE(c, nullptr) << paneltest::ReadText(r2.out);
  EXPECT_EQ(paneltest::ShotPixel(c, 105, 55), kDialogBg);
  SDL_FreeSurface(c);
}

// A page script's top-level code writes coil 3 and holding register 7 as the
// page opens: the light on coil 3 is lit from the first frame and a Modbus
// client reads the register back. A script that throws there is a broken
// project naming its file.
constexpr const char *kScriptIndex =
    "<?xml version=\"1.0\"?>\n<project>\n<colorgroup><group20 cnum=\"2\"><colr1 value=\"FF303030\"/>"
    "<colr2 value=\"FF20E040\"/></group20></colorgroup>\n<mainpage num=\"1\">\n"
    "<page001 path=\"pages/main.page\" rect=\"0,0,200,100\"/>\n</mainpage>\n</project>\n";
// The page runs open.js when it opens. The light at 20,20 with size 40x40 shows coil 3, and its
// centre is 40,40.
constexpr const char *kScriptPage =
    "page size=200x100 background=102030\nscript open.js\n"
    "widget indlight id=1 rect=20,20,40,40 addr=x10003\nparam draw value=9\n";

TEST_F(PanelsimTest, PageScriptWritesAtOpenStayAndShowOnTheWidgets) {
  const fs::path project = dir_ / "project";
  fs::create_directories(project / "pages");
  std::ofstream(project / "resource.xml") << kScriptIndex;
  std::ofstream(project / "pages/main.page") << kScriptPage;
  // The script prints both hmireg_set results and the value read back, which gives the "open: 1 2
  // 1234" line checked after the run.
  std::ofstream(project / "pages/open.js")
      << "print(\"open: \" + hmireg_set(\"x10003\", 1) + \" \" + hmireg_set(\"x30007\", 1234) + \" \" +\n"
         "      hmireg_get(\"x30007\"));\n";
  const int port = paneltest::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  const std::string png = (dir_ / "shot.png").string();
  SimRun r = Start({"--headless", "--run-for", "3000", "--screenshot", png, "--modbus-port", std::to_string(port),
                    "--root", (dir_ / "root").string(), project.string()},
                   (dir_ / "out.txt").string());
  ASSERT_GT(r.pid, 0);
  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  ASSERT_NE(ctx, nullptr);
  bool connected = false;
  for (int i = 0; i < 500 && !connected; ++i) {
    connected = modbus_connect(ctx) == 0;
    if (!connected) usleep(20000);
  }
  ASSERT_TRUE(connected) << paneltest::ReadText(r.out);
  // Reads start only after the running message, so they see the state after the script ran.
  for (int i = 0; i < 500 && paneltest::ReadText(r.out).find("panelsim: running") == std::string::npos; ++i) usleep(20000);
  uint16_t reg = 0;
  uint8_t coil = 0;
  // Holding register 7 and coil 3 are the script's x30007 and x10003 as a Modbus client sees them.
  EXPECT_EQ(modbus_read_registers(ctx, 7, 1, &reg), 1);
  EXPECT_EQ(modbus_read_bits(ctx, 3, 1, &coil), 1);
  EXPECT_EQ(reg, 1234);
  EXPECT_EQ(coil, 1);
  modbus_close(ctx);
  modbus_free(ctx);
  ASSERT_EQ(Wait(r), 0) << paneltest::ReadText(r.out);
  const std::string out = paneltest::ReadText(r.out);
  EXPECT_NE(out.find("open: 1 2 1234"), std::string::npos) << "both writes took and read back: " << out;
  SDL_Surface *s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr) << out;
  EXPECT_EQ(paneltest::ShotPixel(s, 40, 40), kLit) << "the light on the coil the script set";
  SDL_FreeSurface(s);

  // The same project with a script that writes a coil and then throws. The run must exit 1, name
  // the script and the error, and stop in order without ever reporting running.
  std::ofstream(project / "pages/open.js") << "hmireg_set(\"x10003\", 1);\nthrow new Error(\"no pump\");\n";
  SimRun bad = Start({"--headless", "--run-for", "3000", "--modbus-port", "0", project.string()},
                     (dir_ / "bad.txt").string());
  EXPECT_EQ(WaitAtMost(bad, 60000), 1);
  const std::string badOut = paneltest::ReadText(bad.out);
  EXPECT_NE(badOut.find("panelsim: broken project: " + (project / "pages/open.js").string() + ": Error: no pump"),
            std::string::npos)
      << badOut;
  EXPECT_NE(badOut.find("panelsim: stopped"), std::string::npos) << "stopped in order: " << badOut;
  EXPECT_EQ(badOut.find("panelsim: running"), std::string::npos) << badOut;
}

// A session drags the knob from the 0 position to the 75 position over 400 ms. Shots are taken
// before and after, and the session's "end" stops the run, since no --run-for is given.
TEST_F(PanelsimTest, SessionDragsTheSliderAndTakesTwoScreenshots) {
  const int port = paneltest::FreeLoopbackPort();
  const std::string before = (dir_ / "before.png").string(), after = (dir_ / "after.png").string();
  std::ofstream(dir_ / "session.txt") << "# drag the speed knob from 0 to 75 %\nwait 300\nshot " << before
                                      << "\ndrag " << kKnobAt0X << "," << kKnobY << " " << kKnobAt75X << "," << kKnobY
                                      << " 400\nwait 500\nshot " << after << "\nwait 1000\nend\n";
  SimRun r = Start({"--headless", "--modbus-port", std::to_string(port), "--session", (dir_ / "session.txt").string(),
                    SourceDir() + "/examples/demo"},
                   (dir_ / "out.txt").string());
  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  bool connected = false;
  for (int i = 0; i < 500 && !connected; ++i) {
    connected = modbus_connect(ctx) == 0;
    if (!connected) usleep(20000);
  }
  ASSERT_TRUE(connected) << paneltest::ReadText(r.out);
  // The second screenshot file appears only after the drag and the 500 ms wait, so reading holding
  // register 0 then sees the final value.
  for (int i = 0; i < 500 && !fs::exists(after); ++i) usleep(20000);  // the drag is over
  uint16_t value = 0;
  EXPECT_EQ(modbus_read_registers(ctx, 0, 1, &value), 1);
  modbus_close(ctx);
  modbus_free(ctx);
  EXPECT_EQ(WaitAtMost(r, 60000), 0) << paneltest::ReadText(r.out);
  // A tolerance of one allows a step either way when the dragged pixel position turns into a
  // register value.
  EXPECT_NEAR(value, 75, 1) << "holding register 0 after the drag";
  SDL_Surface *a = IMG_Load(before.c_str());
  SDL_Surface *b = IMG_Load(after.c_str());
  ASSERT_TRUE(a && b) << paneltest::ReadText(r.out);
  EXPECT_EQ(paneltest::ShotPixel(a, kKnobAt0X, kKnobY), kKnob);
  EXPECT_EQ(paneltest::ShotPixel(b, kKnobAt75X, kKnobY), kKnob);
  EXPECT_NE(paneltest::ShotPixel(b, kKnobAt0X, kKnobY), kKnob);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
}

// The first run makes the reference picture. The same picture must pass with no diff file, a
// picture with a changed 10x10 square must exit 3 and write shot.diff.png, and a --tolerance of
// 0,100 lets that same difference pass.
TEST_F(PanelsimTest, ExpectPassesOnTheSamePictureAndFailsWithADiffOnAChangedOne) {
  const fs::path project = dir_ / "project";
  fs::create_directories(project / "pages");
  std::ofstream(project / "resource.xml") << kDialogIndex;
  std::ofstream(project / "pages/main.page") << kMainPage << "box x=200 y=200 w=50 h=50 color=FFFF00\n";
  std::ofstream(project / "pages/dlg.page") << kDialogPage;
  const std::string ref = (dir_ / "ref.png").string(), shot = (dir_ / "shot.png").string();
  // Each run adds the extra options before the project path and returns the exit code, or -1 if
  // the run overran.
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--run-for", "300", "--modbus-port", "0", "--screenshot", shot};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(project.string());
    SimRun r = Start(args, (dir_ / "out.txt").string());
    return WaitAtMost(r, 60000);
  };
  ASSERT_EQ(run({}), 0);
  fs::copy_file(shot, ref);
  EXPECT_EQ(run({"--expect", ref}), 0) << paneltest::ReadText((dir_ / "out.txt").string());
  EXPECT_FALSE(fs::exists(dir_ / "shot.diff.png"));

  // The reference with a 10x10 square changed: 100 pixels differ.
  SDL_Surface *s = IMG_Load(ref.c_str());
  ASSERT_NE(s, nullptr);
  // A 10x10 square at 300,100 is 100 pixels. It lies away from the yellow box and the button, on
  // plain background.
  SDL_Rect sq{300, 100, 10, 10};
  SDL_FillRect(s, &sq, SDL_MapRGB(s->format, 0, 0, 255));
  // The changed reference is saved as BMP, so --expect is also given a picture in another format
  // than the PNG screenshot.
  ASSERT_EQ(SDL_SaveBMP(s, (dir_ / "changed.bmp").string().c_str()), 0);
  SDL_FreeSurface(s);
  EXPECT_EQ(run({"--expect", (dir_ / "changed.bmp").string()}), 3);
  EXPECT_NE(paneltest::ReadText((dir_ / "out.txt").string()).find("100 pixels differ"), std::string::npos)
      << paneltest::ReadText((dir_ / "out.txt").string());
  SDL_Surface *d = IMG_Load((dir_ / "shot.diff.png").string().c_str());
  ASSERT_NE(d, nullptr);
  // The diff picture is red inside the changed square, at 305,105, and not red on an unchanged
  // spot.
  EXPECT_EQ(paneltest::ShotPixel(d, 305, 105), 0xFF0000u);
  EXPECT_NE(paneltest::ShotPixel(d, 10, 290), 0xFF0000u);
  SDL_FreeSurface(d);
  EXPECT_EQ(run({"--expect", (dir_ / "changed.bmp").string(), "--tolerance", "0,100"}), 0);
}

// Two different Chinese characters: with the CJK face they draw differently;
// a face without them would draw the same hollow box twice.
TEST_F(PanelsimTest, ChineseCaptionDrawsItsGlyphsNotHollowBoxes) {
  // Each label is drawn white on black into its own 100x100 half of a 200x100 page.
  const fs::path project = dir_ / "project";
  fs::create_directories(project / "pages");
  std::ofstream(project / "resource.xml") << kIndex;
  std::ofstream(project / "pages/p.page") << "page size=200x100 background=000000\n"
                                          << "label x=0 y=0 text=\"\xE6\xB3\xB5\" size=40 color=FFFFFF\n"
                                          << "label x=100 y=0 text=\"\xE7\xAB\x99\" size=40 color=FFFFFF\n";
  const std::string shot = (dir_ / "shot.png").string();
  SimRun r = Start({"--headless", "--run-for", "200", "--modbus-port", "0", "--screenshot", shot, project.string()},
                   (dir_ / "out.txt").string());
  ASSERT_EQ(WaitAtMost(r, 60000), 0) << paneltest::ReadText(r.out);
  SDL_Surface *s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr);
  int ink[2] = {0, 0}, different = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      // A low byte above 128 counts as ink, since the text is white on black. Each pixel of the
      // left half is compared with the pixel 100 to its right.
      const bool a = (paneltest::ShotPixel(s, x, y) & 0xFF) > 128, b = (paneltest::ShotPixel(s, x + 100, y) & 0xFF) > 128;
      ink[0] += a;
      ink[1] += b;
      different += a != b;
    }
  SDL_FreeSurface(s);
  // More than 100 ink pixels in each half shows both labels drew something; more than 100
  // differing pixels shows the two glyphs differ.
  EXPECT_GT(ink[0], 100);
  EXPECT_GT(ink[1], 100);
  EXPECT_GT(different, 100) << "the two characters drew alike: hollow boxes";
}

// Each argument list must exit 2: no arguments, a tap with no project, a port above 65535, an
// unknown option and a negative run time.
TEST_F(PanelsimTest, BadOptionsExitNonZero) {
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
           {}, {"--tap", "1,2"}, {"--modbus-port", "70000", "x"}, {"--bogus", "x"}, {"--run-for", "-5", "x"}}) {
    SimRun r = Start(args, (dir_ / "out.txt").string());
    EXPECT_EQ(Wait(r), 2) << paneltest::ReadText(r.out);
  }
}

}  // namespace

#if PANELTEST_HAVE_X11
// ---- A window under X11 ---------------------------------------------------------

namespace {

// The panelsim binary under PANEL_BUILD_DIR, or under the working directory when that variable is
// unset.
std::string Panelsim() {
  const char *build = getenv("PANEL_BUILD_DIR");
  return std::string(build ? build : ".") + "/bin/panelsim";
}

// A virtual X server on a free display number; stopped by the destructor.
struct VirtualDisplay {
  // Stays -1 when Xvfb is missing or no display number could be started; the test checks this to
  // skip.
  pid_t pid = -1;
  std::string name;
  VirtualDisplay() {
    const char *xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) return;
    // Starting from 90 plus the pid modulo 50 spreads concurrent test processes over different
    // numbers. The search stops at 199 or at the first server that comes up.
    for (int n = 90 + getpid() % 50; n < 200 && pid < 0; ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      // A lock file means another X server already holds that number.
      if (access(lock.c_str(), F_OK) == 0) continue;
      const std::string display = ":" + std::to_string(n);
      pid_t p = fork();
      if (p == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // A 1024x768 screen at 24 bits, large enough for the 400x300 window. -nolisten tcp keeps
        // it to the local socket.
        execl(xvfb, xvfb, display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", static_cast<char *>(nullptr));
        // Reached only if exec failed. _exit leaves the child without running the test program's
        // exit handlers.
        _exit(127);
      }
      for (int i = 0; i < 250; ++i) {  // up to 5 s for the socket
        // The server's socket file appearing means it accepts clients.
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0) {
          pid = p;
          name = display;
          break;
        }
        int status = 0;
        if (waitpid(p, &status, WNOHANG) == p) break;  // lost the display number to another server
        usleep(20000);
      }
      // A server that never made its socket in 5 s is terminated and reaped before the next number
      // is tried.
      if (pid < 0 && kill(p, 0) == 0) {
        kill(p, SIGTERM);
        waitpid(p, nullptr, 0);
      }
    }
  }
  // Stops and reaps the server this object started; nothing is done when none was started.
  ~VirtualDisplay() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The first mapped top-level window of the display.
Window FindTopWindow(Display *d) {
  // XQueryTree also overwrites root with the root it reports. A result of 0 means no mapped
  // top-level window was found.
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  // Children come in stacking order, bottom first, and the first viewable one is taken.
  if (XQueryTree(d, root, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) found = children[i];
    }
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

// panelsim runs in a real window on Xvfb. The window must be 400x300 and must not ask to drop its
// frame, and its content must match the --screenshot picture pixel for pixel.
TEST_F(PanelsimTest, WindowUnderX11HasTheProjectSizeAFrameAndShowsTheScreenshot) {
  VirtualDisplay x;
  if (x.pid < 0) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
  const fs::path project = dir_ / "project";
  fs::create_directories(project / "pages");
  std::ofstream(project / "resource.xml") << kDialogIndex;
  std::ofstream(project / "pages/main.page") << kMainPage << "box x=200 y=200 w=50 h=50 color=FFFF00\n"
                                             << "label x=150 y=20 text=\"Window\" size=20 color=E0E0E0\n";
  std::ofstream(project / "pages/dlg.page") << kDialogPage;
  const std::string shot = (dir_ / "shot.png").string();
  const std::string out = (dir_ / "out.txt").string();
  // Xlib keeps a few strings of its input-method set-up until exit; under the
  // leak checker they are not panelsim's.
  const std::string suppressions = (dir_ / "lsan.supp").string();
  std::ofstream(suppressions) << "leak:libX11.so\n";
  // The child cannot use paneltest::StartPanelsim here, because it needs its own leak-checker
  // options, display and video driver before exec.
  pid_t pid = fork();
  if (pid == 0) {
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    FILE *f = fopen(out.c_str(), "w");
    // Both stdout and stderr go to the output file that the checks and failure messages read.
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    setenv("DISPLAY", x.name.c_str(), 1);
    // An inherited SDL_VIDEODRIVER could select another driver, so it is removed to let SDL use
    // the X display.
    unsetenv("SDL_VIDEODRIVER");
    std::vector<std::string> args = paneltest::ChildArgv(
        {Panelsim(), "--run-for", "4000", "--modbus-port", "0", "--screenshot", shot, project.string()});
    std::vector<char *> argv;
    // execv needs mutable char pointers; std::string::data gives them, and args outlives the call.
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if exec failed; the exit code 127 then shows up in WaitAtMost.
    _exit(127);
  }
  // Built by hand from the forked pid so WaitAtMost and ReadText work as for the other runs.
  SimRun r;
  r.pid = pid;
  r.out = out;

  // XCloseDisplay runs on every return path, including a failed ASSERT.
  std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(x.name.c_str()), XCloseDisplay);
  Display *d = display.get();
  ASSERT_NE(d, nullptr);
  Window w = 0;
  for (int i = 0; i < 250 && !w; ++i) {
    w = FindTopWindow(d);
    if (!w) usleep(20000);
  }
  ASSERT_NE(w, 0u) << paneltest::ReadText(out);
  // After the window is found, waits for the running message. The sleep that follows gives time
  // for painting.
  for (int i = 0; i < 250 && paneltest::ReadText(out).find("panelsim: running") == std::string::npos; ++i) usleep(20000);
  usleep(1500000);  // the static page is painted long before this
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(d, w, &a));
  // 400x300 is the rect of page001 in kDialogIndex.
  EXPECT_EQ(a.width, 400);
  EXPECT_EQ(a.height, 300);
  // A frame: no Motif hint asking the window manager to leave the decorations off.
  Atom hints = XInternAtom(d, "_MOTIF_WM_HINTS", True);
  if (hints != None) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // Reads at most five items. For a format-32 property Xlib returns them as longs.
    if (XGetWindowProperty(d, w, hints, 0, 5, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      const long *v = reinterpret_cast<const long *>(data);
      // Bit 2 of the flags says the decorations field is set. A decorations value of 0 asks the
      // window manager for no frame.
      EXPECT_FALSE(items >= 3 && (v[0] & 2) && v[2] == 0) << "the window asks for no decorations";
      XFree(data);
    }
  }
  // The window is captured while the 4000 ms run is still going, before the window closes.
  std::unique_ptr<XImage, int (*)(XImage *)> image(XGetImage(d, w, 0, 0, 400, 300, AllPlanes, ZPixmap),
                                                  [](XImage *i) { return XDestroyImage(i); });
  XImage *img = image.get();
  ASSERT_NE(img, nullptr);
  // The run must end normally, so that the --screenshot file exists for the comparison.
  ASSERT_EQ(WaitAtMost(r, 60000), 0) << paneltest::ReadText(out);
  SDL_Surface *s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr);
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int xx = 0; xx < 400; ++xx) differing += (XGetPixel(img, xx, y) & 0xFFFFFF) != paneltest::ShotPixel(s, xx, y);
  EXPECT_EQ(differing, 0) << "window capture and --screenshot differ";
  // 220,220 lies inside the yellow 50x50 box at 200,200 that this test added to the main page.
  EXPECT_EQ(paneltest::ShotPixel(s, 220, 220), 0xFFFF00u);
  SDL_FreeSurface(s);
}
#endif  // PANELTEST_HAVE_X11
