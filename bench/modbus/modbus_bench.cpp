// Requests per second over one loopback connection: the panel's server
// against a baseline loop of stock modbus_receive + modbus_reply serving the
// same mapping, in the same run. Three requests: read 125 holding registers
// (function 3), write 100 (function 16), write one (function 6).
//
// The figure to watch is the "ratio" counter: the server's rate as a fraction
// of the baseline's over the same alternating blocks (goal: at least 0.95).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/modbus_server.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"

namespace {

// The baseline: one client, served by the stock calls until it hangs up.
struct StockServer {
  StockServer() {
    ctx = modbus_new_tcp("127.0.0.1", 0);
    listenFd = modbus_tcp_listen(ctx, 1);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    pthread_create(&thread, nullptr, &StockServer::Run, this);
  }
  ~StockServer() {
    pthread_join(thread, nullptr);
    close(listenFd);
    modbus_free(ctx);
  }
  static void *Run(void *arg) {
    auto *self = static_cast<StockServer *>(arg);
    int fd = self->listenFd;
    modbus_tcp_accept(self->ctx, &fd);
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
      int rc = modbus_receive(self->ctx, query);
      if (rc > 0) modbus_reply(self->ctx, query, rc, m_modbus_map);
      else if (rc == -1) break;
    }
    modbus_close(self->ctx);
    return nullptr;
  }
  modbus_t *ctx = nullptr;
  int listenFd = -1;
  int port = 0;
  pthread_t thread;
};

// The image and the panel's server, started once for the whole run.
struct Panel {
  Panel() {
    std::string dir = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
    root = mkdtemp(dir.data());
    PanelSetRoot(root.c_str());
    setenv("PANEL_MODBUS_PORT", "0", 1);
    InitLocalModbus();
    while (modbus_tcp_bound_port() == 0) usleep(1000);
  }
  ~Panel() {
    DestoryLocalModbus();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
};

Panel &ThePanel() {
  static Panel panel;
  return panel;
}

modbus_t *Connect(int port) {
  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  if (!ctx || modbus_connect(ctx) != 0) {
    fprintf(stderr, "cannot connect to port %d\n", port);
    exit(1);
  }
  return ctx;
}

void Disconnect(modbus_t *ctx) {
  modbus_close(ctx);
  modbus_free(ctx);
}

enum Request { kRead125, kWrite100, kWrite1 };

bool IssueOne(modbus_t *ctx, Request r, uint16_t *regs, uint16_t *v) {
  switch (r) {
    case kRead125: return modbus_read_registers(ctx, 1000, 125, regs) == 125;
    case kWrite100: return modbus_write_registers(ctx, 1000, 100, regs) == 100;
    case kWrite1: return modbus_write_register(ctx, 100, ++*v) == 1;
  }
  return false;
}

// Seconds for n requests of kind r on ctx; negative on a failed request.
double TimeRequests(modbus_t *ctx, Request r, int n) {
  uint16_t regs[125] = {};
  uint16_t v = 0;
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  for (int i = 0; i < n; ++i) {
    if (!IssueOne(ctx, r, regs, &v)) return -1;
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

// Alternates blocks of requests between the baseline and the server so that
// both see the same load on the machine; the manual time is the server's.
void BM_ServerVsStock(benchmark::State &state) {
  ThePanel();
  const Request r = static_cast<Request>(state.range(0));
  const int kBlock = 20;
  StockServer stock;
  modbus_t *toStock = Connect(stock.port);
  modbus_t *toServer = Connect(modbus_tcp_bound_port());
  double stockSeconds = 0, serverSeconds = 0;
  std::vector<double> blockRatios;
  for (auto _ : state) {
    double s = TimeRequests(toStock, r, kBlock);
    double o = TimeRequests(toServer, r, kBlock);
    if (s < 0 || o < 0) {
      state.SkipWithError(modbus_strerror(errno));
      break;
    }
    stockSeconds += s;
    serverSeconds += o;
    blockRatios.push_back(s / o);
    state.SetIterationTime(o);  // one iteration: one block on each server
  }
  Disconnect(toStock);
  Disconnect(toServer);
  state.SetItemsProcessed(state.iterations() * kBlock);
  if (serverSeconds > 0) {
    state.counters["stock_req_per_s"] = state.iterations() * kBlock / stockSeconds;
    state.counters["server_req_per_s"] = state.iterations() * kBlock / serverSeconds;
    // Server rate / stock rate: the median over blocks, so that bursts of
    // load from other processes weigh little.
    std::sort(blockRatios.begin(), blockRatios.end());
    state.counters["ratio"] = blockRatios[blockRatios.size() / 2];
    state.counters["ratio_of_totals"] = stockSeconds / serverSeconds;
  }
}

BENCHMARK(BM_ServerVsStock)->ArgName("read125_write100_write1")->Arg(kRead125)->Arg(kWrite100)->Arg(kWrite1)
    ->UseManualTime()->MinTime(1.0);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Client and both servers share one CPU, so that on a busy machine neither
  // server gains or loses from the core the scheduler happened to give it.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
  sched_setaffinity(0, sizeof one, &one);
  // Nothing here should run a command; if anything asks, it is not run.
  PanelSetCommandHook([](void *, const char *text, char *out, size_t n) {
    fprintf(stderr, "command not run: %s\n", text);
    if (out && n) out[0] = '\0';
    return 0;
  }, nullptr);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
