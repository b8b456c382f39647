// Shared gauge parameters and register reads (see gauge_params.h).
#include "widgets/gauges/gauge_params.h"

#include <algorithm>
#include <vector>

#include "widgets/widget_params.h"

namespace gauge {

void ReadInts(HtmlElement *element, const char *name, int *out, int count, int fill) {
  // Prefilling with fill keeps that value in every slot the list does not supply; out must hold
  // count items.
  std::vector<int32_t> v(static_cast<size_t>(count), fill);
  getWidgetArrayIntParam(element, name, v.data(), count);
  std::copy(v.begin(), v.end(), out);
}

void ReadWords(HtmlElement *element, const char *name, uint32_t *out, int count) {
  // Zeroing first gives 0 to every item the list lacks.
  std::fill(out, out + count, 0u);
  getWidgetArrayU32Param(element, name, out, count);
}

CircleAttr ReadCircleAttr(HtmlElement *element) {
  int32_t v[4] = {0, 0, 0, 0};
  // The item count actually read is passed on, so a short list leaves the later circle fields at
  // their defaults.
  const int n = getWidgetArrayIntParam(element, "circleattr", v, 4);
  return MakeCircleAttr(v, n);
}

double ReadNumber(HmiAddress addr) { return addr ? GetRegValueByType(addr) : 0.0; }

int ReadNumbers(HmiAddress addr, double *out, int count) {
  if (!addr || count <= 0) return 0;
  const int size = GetRegisterElementSize(addr);
  const int type = GetRegisterStandardType(addr);
  // Each element must fit the 8-byte buffer it is converted from.
  if (size <= 0 || size > 8) return 0;
  std::vector<uint8_t> raw(static_cast<size_t>(size) * static_cast<size_t>(count) + 8, 0);
  if (GetRegisterValue(addr, count, raw.data(), static_cast<int>(raw.size())) <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    // Elements shorter than 8 bytes are copied into a zeroed buffer before conversion.
    uint8_t one[8] = {0};
    std::copy_n(raw.data() + static_cast<size_t>(i) * static_cast<size_t>(size), size, one);
    out[i] = PanelStdToDouble(type, one);
  }
  // The read is all or nothing: either count values or 0.
  return count;
}

}  // namespace gauge
