// GB <-> UTF-8 throughput of the window system's codec against glibc iconv
// with a cached descriptor, on about 4 MB of mixed Chinese and ASCII text.
// Prints each direction as a throughput ratio (codec / iconv; goal >= 1.0).
//
// iconv is given its output buffer ready-made, while the codec allocates its
// result in every run, so the comparison leans towards the baseline.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "windowing/text/charset.h"

namespace {

struct Corpus {
  std::string gb, utf8;
};

std::string Convert(const char *to, const char *from, const std::string &in) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 2 + 16, '\0');
  char *ip = const_cast<char *>(in.data());
  size_t il = in.size(), ol = out.size();
  char *op = &out[0];
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

// Panel-like text: ASCII words and numbers mixed with runs of GB2312 hanzi
// and full-width punctuation, about half of the characters Chinese.
const Corpus &TheCorpus() {
  static const Corpus corpus = [] {
    std::mt19937 rng(42);
    const char *words[] = {"Pump ", "Motor ", "Alarm ", "ok ", "Temp=", "23.5 ", "kPa ", "\r\n", "Line 4 ", "#12 "};
    std::string gb;
    while (gb.size() < 4u << 20) {
      if (rng() % 2) {
        gb += words[rng() % 10];
      } else {
        for (int n = 1 + (int)(rng() % 8); n > 0; --n) {
          gb.push_back((char)(0xB0 + rng() % 0x28));  // levels 1 and 2 of GB2312
          gb.push_back((char)(0xA1 + rng() % 0x5E));
        }
        if (rng() % 4 == 0) gb += "\xA3\xAC";  // full-width comma
      }
    }
    Corpus c;
    c.utf8 = Convert("UTF-8", "GB18030", gb);
    c.gb = Convert("GB18030", "UTF-8", c.utf8);  // drops any code iconv would refuse
    return c;
  }();
  return corpus;
}

void GbToUtf8_Codec(benchmark::State &state) {
  const std::string &in = TheCorpus().gb;
  for (auto _ : state) {
    int len = (int)in.size();
    char *out = GB2312toUnicode8(nullptr, nullptr, in.data(), &len);
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
}

void GbToUtf8_Iconv(benchmark::State &state) {
  const std::string &in = TheCorpus().gb;
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  std::vector<char> out(in.size() * 2);
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size(), ol = out.size();
    char *op = out.data();
    iconv(cd, &ip, &il, &op, &ol);
    benchmark::DoNotOptimize(op);
  }
  iconv_close(cd);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
}

void Utf8ToGb_Codec(benchmark::State &state) {
  const std::string &in = TheCorpus().utf8;
  for (auto _ : state) {
    int len = (int)in.size();
    char *out = GB2312fromUnicode8(in.data(), &len);
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
}

void Utf8ToGb_Iconv(benchmark::State &state) {
  const std::string &in = TheCorpus().utf8;
  iconv_t cd = iconv_open("GB18030", "UTF-8");
  std::vector<char> out(in.size() + 16);
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size(), ol = out.size();
    char *op = out.data();
    iconv(cd, &ip, &il, &op, &ol);
    benchmark::DoNotOptimize(op);
  }
  iconv_close(cd);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
}

BENCHMARK(GbToUtf8_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(GbToUtf8_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToGb_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToGb_Iconv)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds_[r.benchmark_name()] = {r.real_accumulated_time / (double)r.iterations,
                                        r.cpu_accumulated_time / (double)r.iterations};
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nThroughput ratio codec / glibc iconv (goal >= 1.0), %.1f MB GB text\n"
                "(CPU time counts: other work on a shared machine inflates wall time):\n",
                (double)TheCorpus().gb.size() / 1e6);
    Ratio("GB -> UTF-8", "GbToUtf8_Iconv", "GbToUtf8_Codec");
    Ratio("UTF-8 -> GB", "Utf8ToGb_Iconv", "Utf8ToGb_Codec");
  }

 private:
  void Ratio(const char *what, const char *baseline, const char *ours) const {
    auto b = seconds_.find(baseline), o = seconds_.find(ours);
    if (b == seconds_.end() || o == seconds_.end() || o->second.cpu <= 0 || o->second.real <= 0) return;
    std::printf("  %-12s %.2f  (wall time %.2f)\n", what, b->second.cpu / o->second.cpu, b->second.real / o->second.real);
  }
  struct Times {
    double real, cpu;  // seconds per iteration
  };
  std::map<std::string, Times> seconds_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  TheCorpus();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
