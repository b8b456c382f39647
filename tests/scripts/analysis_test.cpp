// analysisData over a real sample group recorded on the fake clock.
#include "runtime/services/sampling.h"
#include "tests/scripts/script_fixture.h"
#include "tests/support/fake_clock.h"

using namespace paneltest;

namespace {

class AnalysisTest : public ScriptTest {
 protected:
  // Writes a sample group whose only sample reads two channels starting at 4X U16 register 1000,
  // so registers 1000 and 1001 become channels 0 and 1.
  std::string ProjectSections() override {
    char raddr[16];
    snprintf(raddr, sizeof raddr, "x%X", HmiMakeAddress(0, LOCAL_4X_U16, 1000));
    root_.WriteFile("/var/setting/hmi/sampdef.xml",
                    std::string("<?xml version=\"1.0\"?><root><sampledef num=\"1\"><samp1 raddr=\"") + raddr +
                        "\" channels=\"2\" samptype=\"50\" maxrec=\"100\"/></sampledef></root>");
    return "<sampdef path=\"/var/setting/hmi/sampdef.xml\"/>";
  }
  FakeClock clock_;
};

}  // namespace

TEST_F(AnalysisTest, statistics_of_a_sampled_channel) {
  EXPECT_EQ(Eval("Hmiregs.analysisData(2, 0, 0)"), "false");  // nothing sampled yet
  const int values[][2] = {{1, 10}, {2, 20}, {3, 60}};
  for (auto &v : values) {
    clock_.Advance(1000);
    SetLocal4X16Register(1000, v[0]);
    SetLocal4X16Register(1001, v[1]);
    // Calls the sampling service until it returns non-zero, giving up after ten calls, so each
    // value pair is sampled before the next one is written.
    for (int cycle = 0; cycle < 10 && HMISamplePeriodLoop() == 0; ++cycle) {
    }
  }
  // Channel 0 holds 1, 2, 3 and channel 1 holds 10, 20, 60: mode 0 gives the minimum 1, mode 1 the
  // maximum 60, mode 2 the mean.
  EXPECT_EQ(Eval("Hmiregs.analysisData(0, 0, 0)"), "1");
  EXPECT_EQ(Eval("Hmiregs.analysisData(1, 0, 1)"), "60");
  EXPECT_EQ(Eval("Hmiregs.analysisData(2, 0, 0)"), "2");
  // Mode 3 divides by the count: ((1-2)^2 + 0 + (3-2)^2) / 3 = 0.6667.
  EXPECT_EQ(Eval("Hmiregs.analysisData(3, 0, 0).toFixed(4)"), "0.6667");
  EXPECT_EQ(Eval("Hmiregs.analysisData(2, 0, 1)"), "30");
  EXPECT_EQ(Eval("Hmiregs.analysisData(2, 0, 2)"), "false");   // no such channel
  EXPECT_EQ(Eval("Hmiregs.analysisData(2, 0, -1)"), "false");
  EXPECT_EQ(Eval("Hmiregs.analysisData(2, 5, 0)"), "false");   // no such group
  EXPECT_EQ(Eval("Hmiregs.analysisData(9, 0, 0)"), "false");   // no such mode
  // Without the channel argument the call is refused.
  EXPECT_EQ(Eval("Hmiregs.analysisData(2, 0)"), "false");
}
