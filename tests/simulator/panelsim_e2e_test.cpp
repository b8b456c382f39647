// panelsim end to end.
//
// 1. The demo project, headless, on a free Modbus port: a libmodbus client
//    writes coil 0 and holding register 0 while it runs, --tap switches pump
//    2; the client reads coil 1 back; the screenshot shows the pump 1 light
//    lit, the slider knob at 75 % and the pump 2 light lit.
// 2. Broken projects: each gives a non-zero exit and a message naming the
//    file (and line) and the problem.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"

namespace fs = std::filesystem;

namespace {

std::string BuildDir() { return getenv("PANEL_BUILD_DIR") ? getenv("PANEL_BUILD_DIR") : "."; }
std::string SourceDir() { return getenv("PANEL_SOURCE_DIR") ? getenv("PANEL_SOURCE_DIR") : "."; }
std::string Panelsim() { return BuildDir() + "/bin/panelsim"; }

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
    close(s);
    return -1;
  }
  close(s);
  return ntohs(a.sin_port);
}

struct SimRun {
  pid_t pid = -1;
  std::string out;  // file holding stdout and stderr
};

SimRun Start(const std::vector<std::string> &args, const std::string &outFile) {
  SimRun r;
  r.out = outFile;
  r.pid = fork();
  if (r.pid == 0) {
    FILE *f = fopen(outFile.c_str(), "w");
    if (f) {
      dup2(fileno(f), 1);
      dup2(fileno(f), 2);
    }
    std::vector<std::string> copy{Panelsim()};
    copy.insert(copy.end(), args.begin(), args.end());
    copy = paneltest::ChildArgv(copy);  // through the emulator in a cross build
    std::vector<char *> argv;
    for (auto &a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    unsetenv("DISPLAY");
    execv(copy[0].c_str(), argv.data());
    _exit(127);
  }
  return r;
}

int Wait(const SimRun &r) {
  int status = 0;
  waitpid(r.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const std::string &path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t PixelAt(SDL_Surface *s, int x, int y) {
  Uint32 v = 0;
  const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  memcpy(&v, p, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

class PanelsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("panelsim_e2e." + std::to_string(getpid()) + "." +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Demo geometry (examples/demo/pages/plant.page).
constexpr uint32_t kLightOn = 0x20E040;
constexpr uint32_t kKnob = 0xF0C020;
constexpr int kPump1X = 75, kPump1Y = 105;      // light on coil 0
constexpr int kPump2X = 355, kPump2Y = 105;     // light on coil 1
constexpr int kSwitchX = 220, kSwitchY = 105;   // switch on coil 1
// Slider x=40 w=320 knob 20: track 297; value 75 -> centre 11 + 223.
constexpr int kKnobAt75X = 40 + 11 + 223, kKnobAt0X = 40 + 11, kKnobY = 225;

TEST_F(PanelsimTest, ModbusWritesAndTapShowOnScreenAndReadBack) {
  const int port = FreePort();
  ASSERT_GT(port, 0);
  const std::string png = (dir_ / "shot.png").string();
  SimRun r = Start({"--headless", "--run-for", "6000", "--screenshot", png, "--modbus-port", std::to_string(port),
                 "--root", (dir_ / "root").string(), "--tap",
                 std::to_string(kSwitchX) + "," + std::to_string(kSwitchY) + "@1500",
                 SourceDir() + "/examples/demo"},
                (dir_ / "out.txt").string());
  ASSERT_GT(r.pid, 0);

  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  ASSERT_NE(ctx, nullptr);
  bool connected = false;
  for (int i = 0; i < 500 && !connected; ++i) {  // up to 10 s for a slow start (sanitizers)
    connected = modbus_connect(ctx) == 0;
    if (!connected) usleep(20000);
  }
  ASSERT_TRUE(connected) << Slurp(r.out);
  EXPECT_EQ(modbus_write_bit(ctx, 0, 1), 1);
  EXPECT_EQ(modbus_write_register(ctx, 0, 75), 1);
  // The tap lands at 1.5 s; read coil 1 until it shows (bounded).
  uint8_t coil = 0;
  for (int i = 0; i < 150 && coil == 0; ++i) {
    ASSERT_EQ(modbus_read_bits(ctx, 1, 1, &coil), 1);
    if (!coil) usleep(20000);
  }
  EXPECT_EQ(coil, 1) << "the tapped switch did not set coil 1";
  modbus_close(ctx);
  modbus_free(ctx);

  ASSERT_EQ(Wait(r), 0) << Slurp(r.out);
  const std::string out = Slurp(r.out);
  EXPECT_NE(out.find("SDL_InitDC"), std::string::npos);
  EXPECT_NE(out.find("PanelcoreInit"), std::string::npos);
  EXPECT_NE(out.find("127.0.0.1:" + std::to_string(port)), std::string::npos);
  EXPECT_NE(out.find("InitPanelWidgets"), std::string::npos);
  EXPECT_NE(out.find("demo: pump 2 switch -> 1"), std::string::npos) << "the switch's page script did not run";

  SDL_Surface *s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 800);
  EXPECT_EQ(s->h, 480);
  EXPECT_EQ(PixelAt(s, kPump1X, kPump1Y), kLightOn) << "pump 1 light after the coil write";
  EXPECT_EQ(PixelAt(s, kPump2X, kPump2Y), kLightOn) << "pump 2 light after the tap";
  EXPECT_EQ(PixelAt(s, kKnobAt75X, kKnobY), kKnob) << "slider knob at 75";
  EXPECT_NE(PixelAt(s, kKnobAt0X, kKnobY), kKnob) << "slider knob left its 0 position";
  SDL_FreeSurface(s);
}

TEST_F(PanelsimTest, UntouchedDemoShowsEverythingOff) {
  const std::string png = (dir_ / "shot.png").string();
  SimRun r = Start({"--headless", "--run-for", "300", "--screenshot", png, "--modbus-port", "0", "--root",
                 (dir_ / "root").string(), SourceDir() + "/examples/demo"},
                (dir_ / "out.txt").string());
  ASSERT_EQ(Wait(r), 0) << Slurp(r.out);
  SDL_Surface *s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_NE(PixelAt(s, kPump1X, kPump1Y), kLightOn);
  EXPECT_NE(PixelAt(s, kPump2X, kPump2Y), kLightOn);
  EXPECT_EQ(PixelAt(s, kKnobAt0X, kKnobY), kKnob);
  SDL_FreeSurface(s);
}

// ---- Broken projects --------------------------------------------------------

struct BrokenCase {
  const char *name;
  const char *index;     // resource.xml, null = none
  const char *page;      // pages/p.page, null = none
  const char *expected;  // text the message must contain ("%D" = the project folder)
};

constexpr const char *kIndex =
    "<?xml version=\"1.0\"?><project><mainpage num=\"1\"><page001 path=\"pages/p.page\"/></mainpage></project>";

const BrokenCase kBroken[] = {
    {"no index", nullptr, nullptr, "%D/resource.xml: missing"},
    {"index not XML", "<project><mainpage>", nullptr, "%D/resource.xml:1: not well-formed XML"},
    {"index without pages", "<?xml version=\"1.0\"?><project/>", nullptr, "%D/resource.xml: no pages"},
    {"page file missing", kIndex, nullptr, "%D/pages/p.page:0: cannot open the page file"},
    {"unknown statement", kIndex, "page title=x\nbutton id=1\n", "%D/pages/p.page:2: unknown statement \"button\""},
    {"bad address", kIndex, "page\nwidget indlight id=1 rect=0,0,10,10 addr=coil\n",
     "%D/pages/p.page:2: addr \"coil\" is not a register address"},
    {"duplicate id", kIndex, "page\nwidget indlight id=1 rect=0,0,9,9\nwidget indlight id=1 rect=9,0,9,9\n",
     "%D/pages/p.page:3: id 1 is used twice"},
    {"param first", kIndex, "page\nparam draw value=1\n", "%D/pages/p.page:2: \"param\" before any \"widget\""},
    {"open quote", kIndex, "page title=\"Plant\n", "%D/pages/p.page:1: unterminated quoted value"},
    {"missing script", kIndex, "page\nscript nothere.js\n", "page script"},
    {"script error", kIndex, "page\nscript bad.js\n", "bad.js: SyntaxError"},
};

TEST_F(PanelsimTest, BrokenProjectsExitNonZeroNamingFileAndProblem) {
  for (const BrokenCase &c : kBroken) {
    SCOPED_TRACE(c.name);
    const fs::path project = dir_ / "project";
    fs::remove_all(project);
    fs::create_directories(project / "pages");
    if (c.index) std::ofstream(project / "resource.xml") << c.index;
    if (c.page) std::ofstream(project / "pages/p.page") << c.page;
    std::ofstream(project / "pages/bad.js") << "function (";
    SimRun r = Start({"--headless", "--run-for", "100", "--modbus-port", "0", project.string()},
                  (dir_ / "out.txt").string());
    EXPECT_NE(Wait(r), 0);
    std::string expected = c.expected;
    const size_t d = expected.find("%D");
    if (d != std::string::npos) expected.replace(d, 2, project.string());
    const std::string out = Slurp(r.out);
    EXPECT_NE(out.find("broken project"), std::string::npos) << out;
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_EQ(out.find("SDL_InitDC"), std::string::npos) << "nothing starts for a broken project";
  }
}

TEST_F(PanelsimTest, BadOptionsExitNonZero) {
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
           {}, {"--tap", "1,2"}, {"--modbus-port", "70000", "x"}, {"--bogus", "x"}, {"--run-for", "-5", "x"}}) {
    SimRun r = Start(args, (dir_ / "out.txt").string());
    EXPECT_EQ(Wait(r), 2) << Slurp(r.out);
  }
}

}  // namespace
