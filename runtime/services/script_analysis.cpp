// Statistics over sampled data for the "analysisData" script function:
// reading one channel of a sample group's history and reducing it.
//
// Values are taken as numbers by the group's standard type; text channels
// are read from a buffer bounded by the element size. Float and double
// values are used as they are, so huge and tiny values keep their size.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/services/sampling.h"
#include "runtime/services/script_engine.h"

namespace panel {
namespace script {

bool Statistics(int mode, const double *values, size_t count, double *result) {
  if (count == 0 || !values) return false;
  switch (mode) {
    case 0: *result = *std::min_element(values, values + count); return true;
    case 1: *result = *std::max_element(values, values + count); return true;
    case 2:
    case 3: {
      double sum = 0;
      for (size_t i = 0; i < count; ++i) sum += values[i];
      double mean = sum / static_cast<double>(count);
      if (mode == 2) {
        *result = mean;
        return true;
      }
      double squares = 0;
      for (size_t i = 0; i < count; ++i) squares += (values[i] - mean) * (values[i] - mean);
      *result = squares / static_cast<double>(count);
      return true;
    }
    default: return false;
  }
}

bool ReadChannelValues(int group, int channel, size_t limit, std::string *error, std::vector<double> *out) {
  const int channels = HMIGetSampleChannels(group);
  const int recordLength = HMIGetSampleDatalength(group);
  const int elementSize = HMIGetSampleChannelSize(group);
  const int type = HMIGetSampleChannelType(group);
  if (channels <= 0 || recordLength <= 0 || elementSize <= 0) {
    *error = "no such sample group";
    return false;
  }
  if (channel < 0 || channel >= channels || 4 + (channel + 1) * elementSize > recordLength) {
    *error = "no such channel";
    return false;
  }
  std::vector<uint8_t> buf(limit * static_cast<size_t>(recordLength));
  const uint32_t now = static_cast<uint32_t>(PanelWallClockMs() / 1000);
  int n = HMIReadHistorySample(group, 0, now, buf.data(), static_cast<int>(buf.size()));
  if (n <= 0) return true;
  if (static_cast<size_t>(n) > limit) n = static_cast<int>(limit);
  out->reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint8_t *e = buf.data() + static_cast<size_t>(i) * recordLength + 4 + channel * elementSize;
    if (type == STD_STRING) {
      std::string text(reinterpret_cast<const char *>(e), static_cast<size_t>(elementSize));
      out->push_back(strtod(text.c_str(), nullptr));  // stops at the first NUL
    } else {
      unsigned char value[8] = {0};
      memcpy(value, e, static_cast<size_t>(std::min(elementSize, 8)));
      out->push_back(PanelStdGetReal(type, value, elementSize, -1));
    }
  }
  return true;
}

}  // namespace script
}  // namespace panel
