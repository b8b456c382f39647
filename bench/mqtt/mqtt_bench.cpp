// Cost of the MQTT bridge, as a share of its 200 ms cycle.
//
//  - BM_Cycle/<items>/<format>/<percent changing>: CPU time of one publish
//    cycle of an on-change topic (binary or JSON) with 100, 1,000 or 5,000
//    register items when 10% or 100% of them changed since the last cycle.
//    Counter "share_of_cycle" = CPU time per cycle / 200 ms (goal for 1,000
//    items: below 0.01).
//  - BM_WriteToDelivery: real time from a register write to the payload's
//    arrival at mosquitto_sub through a local broker. Counter
//    "share_of_cycle" = mean delay / 200 ms (about 0.5 is expected: a write
//    made at a random moment waits on average half a cycle).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/iot/mqtt_bridge.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#ifdef MQTT_BENCH_BROKER
#include "tests/iot/mqtt_test_util.h"
#endif

namespace {

constexpr double kCycleSeconds = 0.2;

struct Root {
  Root() {
    std::string dir = (std::filesystem::temp_directory_path() / "mqttbench-XXXXXX").string();
    path = mkdtemp(dir.data());
    PanelSetRoot(path.c_str());
    setenv("PANEL_MODBUS_PORT", "0", 0);
    InitLocalModbus();
  }
  ~Root() {
    DestoryLocalModbus();
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void WriteDefinition(const std::string &xml) const {
    std::filesystem::create_directories(path + "/var/setting/hmi");
    std::ofstream(path + "/var/setting/hmi/mqttdef.xml") << xml;
  }
  std::string path;
};

Root &TheRoot() {
  static Root root;
  return root;
}

// 3X float registers (no side effects on write), two words each.
HmiAddress ItemAddress(int i) { return HmiMakeAddress(0, LOCAL_3X_FLOAT, static_cast<unsigned>(2 * i)); }

std::string Definition(int items, int format, const std::string &server = "") {
  std::string xml = "<root><mqtt enable=\"1\" cleanSession=\"1\"><server " + server + "/><publish num=\"1\"><topic topic=\"bench\" "
                    "sendingMode=\"0\" format=\"" + std::to_string(format) + "\"><items num=\"" +
                    std::to_string(items) + "\">";
  char addr[32];
  for (int i = 0; i < items; ++i) {
    snprintf(addr, sizeof addr, "x%X", ItemAddress(i));
    xml += "<item type=\"2\" stype=\"1\" vtype=\"1\" depth=\"1\" name=\"v" + std::to_string(i) + "\" addr=\"" +
           addr + "\"/>";
  }
  return xml + "</items></topic></publish></mqtt></root>";
}

int Discard(void *, const char *, int, int, const void *payload, int length) {
  benchmark::DoNotOptimize(payload);
  benchmark::DoNotOptimize(length);
  return 0;
}

double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_Cycle(benchmark::State &state) {
  const int items = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  const int percent = static_cast<int>(state.range(2));
  Root &root = TheRoot();
  root.WriteDefinition(Definition(items, format));
  if (initMqttData() != 0) {
    state.SkipWithError("definition not loaded");
    return;
  }
  hmiMqttPeriodLoopTo(Discard, nullptr, 200);  // first cycle sends everything
  const int step = 100 / percent;
  double value = 1.0;
  double cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    value += 1.0;
    for (int i = 0; i < items; i += step) SetRegisterRealValue(ItemAddress(i), -1, value);
    state.ResumeTiming();
    double start = ThreadCpuSeconds();
    benchmark::DoNotOptimize(hmiMqttPeriodLoopTo(Discard, nullptr, 200));
    cpu += ThreadCpuSeconds() - start;
  }
  releaseMqttData();
  state.counters["share_of_cycle"] = cpu / static_cast<double>(state.iterations()) / kCycleSeconds;
  state.SetLabel(std::string(format == 0 ? "binary" : "json") + ", " + std::to_string(percent) + "% changing");
}
BENCHMARK(BM_Cycle)
    ->ArgsProduct({{100, 1000, 5000}, {0, 2}, {10, 100}})
    ->ArgNames({"items", "format", "pct"})
    ->Unit(benchmark::kMicrosecond);

#ifdef MQTT_BENCH_BROKER
void BM_WriteToDelivery(benchmark::State &state) {
  Root &root = TheRoot();
  mqtttest::Broker broker(root.path + "/broker", {});
  if (!broker.Start()) {
    state.SkipWithError("mosquitto did not start");
    return;
  }
  mqtttest::Subscriber sub(broker.port(), {"bench"});
  root.WriteDefinition(Definition(1, 2, "useDomain=\"1\" domain=\"127.0.0.1\" port=\"" +
                                            std::to_string(broker.port()) + "\" keepAliveTime=\"10\" clientId=\"bench\""));
  if (!sub.ready() || InitMqttClient() != 0) {
    state.SkipWithError("no subscriber or bridge");
    return;
  }
  mqtttest::Message m;
  sub.Next("bench", m, 10000);  // the first cycle's payload
  double value = 1.0;
  double total = 0.0;
  unsigned seed = 12345;
  for (auto _ : state) {
    value += 1.0;
    // Writes land at a random point of the cycle, as they do in a plant.
    PanelSleepMs(static_cast<unsigned>(rand_r(&seed) % 200));
    uint64_t start = PanelMonotonicMs();
    SetRegisterRealValue(ItemAddress(0), -1, value);
    if (!sub.Next("bench", m, 5000)) {
      state.SkipWithError("payload not delivered");
      break;
    }
    double ms = static_cast<double>(PanelMonotonicMs() - start);
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  DestoryMqttClient();
  if (state.iterations() > 0)
    state.counters["share_of_cycle"] = total / 1000.0 / static_cast<double>(state.iterations()) / kCycleSeconds;
}
BENCHMARK(BM_WriteToDelivery)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
