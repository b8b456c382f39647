// Sample groups: reads the project's sampling file into the group table,
// prepares each group's save folder and file, frees it all, and answers the
// accessors trend graphs, lists and exports use.
//
// Owns the table's shape (gHMISampleDef). Never records or reads records.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/project_path.h"
#include "runtime/services/sample_internal.h"
#include "runtime/xml_util.h"

namespace panel {
namespace sampling {

// One entry for each group number from 1 to num. After InitHMISample, every slot holds a group,
// possibly an empty one.
std::vector<std::unique_ptr<SampleGroup>> gHMISampleDef;
// Held by init, clean and delete, so the sampling pass cannot run while the table or a group's
// files change.
std::mutex g_sampleWorkMutex;
std::atomic<int> bSampleStop{0};
std::atomic<int> g_sampleChanged{0};

// Whole seconds of the wall clock, truncated to 32 bits. A clock at or before zero gives 0.
uint32_t NowSeconds() {
  int64_t ms = PanelWallClockMs();
  return ms <= 0 ? 0u : static_cast<uint32_t>(ms / 1000);
}

// A record is a 4-byte prefix followed by the channels. Up to 8 bytes of channel data are copied
// into a zeroed buffer, so a record with only 2 data bytes still converts. The value is then read
// by the channel type, which is STD_BOOL for a bit source.
double FirstChannelValue(const SampleGroup &g, const uint8_t *rec) {
  uint8_t bytes[8] = {0};
  size_t n = static_cast<size_t>(g.recordLength - 4);
  memcpy(bytes, rec + 4, n < 8 ? n : 8);
  uint32_t low, high;
  memcpy(&low, bytes, 4);
  memcpy(&high, bytes + 4, 4);
  int type = g.sourceBit >= 0 ? STD_BOOL : GetRegisterStandardType(g.source);
  return GetRealValue(low, high, type);
}

}  // namespace sampling
}  // namespace panel

namespace {

using panel::sampling::Group;
using panel::sampling::SampleGroup;

constexpr size_t kMaxRingBytes = 64u << 20;  // refuse absurd rings from a broken file

int AttrInt(const xmlNode *n, const char *name) { return static_cast<int>(panel::XmlAttrInt(n, name, 0)); }

// When the attribute is absent, the result is address 0 with bit -1. Otherwise the bit comes from
// strtohmiaddr, and callers treat bit >= 0 as a bit source.
HmiAddress AttrAddress(const xmlNode *n, const char *name, int *bit) {
  *bit = -1;
  if (!panel::XmlHasAttr(n, name)) return 0;
  HmiAddress a = 0;
  *bit = strtohmiaddr(panel::XmlAttr(n, name).c_str(), &a);
  return a;
}

// A group is triggered exactly when it has a "taddr" attribute. Trailing slashes are stripped from
// the save path, but a lone "/" is kept.
std::unique_ptr<SampleGroup> ReadGroup(const xmlNode *e, int index) {
  auto g = std::make_unique<SampleGroup>();
  g->index = index;
  g->triggered = panel::XmlHasAttr(e, "taddr");
  g->autoStop = AttrInt(e, "autostop");
  g->proj = AttrInt(e, "proj");
  g->source = AttrAddress(e, "raddr", &g->sourceBit);
  g->trigger = AttrAddress(e, "taddr", &g->triggerBit);
  g->caddr = AttrAddress(e, "caddr", &g->caddrBit);
  g->pause = AttrAddress(e, "pause", &g->pauseBit);
  g->storage = AttrInt(e, "history");
  g->savePath = panel::XmlAttr(e, "savepath");
  while (g->savePath.size() > 1 && g->savePath.back() == '/') g->savePath.pop_back();
  g->maxDay = AttrInt(e, "maxday");
  g->ringSize = AttrInt(e, "maxrec");
  g->channels = AttrInt(e, "channels");
  g->sampleType = AttrInt(e, "samptype");
  g->desc = AttrInt(e, "desc");
  g->maxFrame = AttrInt(e, "maxframe");
  if (g->ringSize < 1) g->ringSize = 1;
  if (g->channels < 1) g->channels = 1;
  // A bit source takes one byte per channel. Otherwise the register's element size is clamped to 1
  // to 65535. For example, 3 channels of 4 bytes give a record length of 4 + 3*4 = 16.
  int size = g->sourceBit >= 0 ? 1 : GetRegisterElementSize(g->source);
  g->elementSize = size < 1 ? 1 : (size > 0xFFFF ? 0xFFFF : size);
  g->recordLength = 4 + g->channels * g->elementSize;
  // A periodic group's sample type is raised to at least 100, and every group gets at least 1000
  // frames.
  if (!g->triggered && g->sampleType <= 99) g->sampleType = 100;
  if (g->maxFrame < 1000) g->maxFrame = 1000;
  // An oversized ring is cut to one record rather than refused, so the group still loads.
  if (g->BlockBytes() > kMaxRingBytes) {
    fprintf(stderr, "\nWarning: sample group %d: ring of %d records x %d bytes is too large; 1 record kept\n",
            index + 1, g->ringSize, g->recordLength);
    g->ringSize = 1;
  }
  g->ring.assign(g->BlockBytes(), 0);
  return g;
}

}  // namespace

// Returns 1 after loading, 0 when already loaded, and -1 without a file or a positive "num".
PANEL_EXTERN_C PANEL_API int InitHMISample(void) {
  std::lock_guard<std::mutex> work(panel::sampling::g_sampleWorkMutex);
  auto &table = panel::sampling::gHMISampleDef;
  if (!table.empty()) return 0;
  std::string path = panel::ProjectFilePath(getSampleDefPath());
  if (path.empty()) return -1;
  panel::XmlDocPtr doc = panel::XmlLoadFile(path);
  xmlNode *def = panel::XmlChild(panel::XmlRoot(doc), "sampledef");
  long num = def ? panel::XmlAttrInt(def, "num", 0) : 0;
  if (!doc || num <= 0) return -1;
  if (num > 999) num = 999;  // file names carry three digits
  std::vector<std::unique_ptr<SampleGroup>> groups(static_cast<size_t>(num));
  // The number after the first four characters of an element's name picks the group slot. A later
  // duplicate replaces the earlier group.
  panel::XmlForEachElement(def, [&](xmlNode *e) {
    const char *name = panel::XmlName(e);
    if (strlen(name) <= 4) return;
    long n = atol(name + 4);
    if (n < 1 || n > num) return;
    groups[static_cast<size_t>(n - 1)] = ReadGroup(e, static_cast<int>(n - 1));
  });
  // A number no element named is an empty memory-only group of one byte.
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i]) continue;
    groups[i] = std::make_unique<SampleGroup>();
    groups[i]->index = static_cast<int>(i);
    groups[i]->ring.assign(groups[i]->BlockBytes(), 0);
  }
  table = std::move(groups);
  // Folders are prepared only after the table is installed, each under its group's ring lock.
  for (auto &g : table) {
    std::lock_guard<std::mutex> ring(g->ringMutex);
    panel::sampling::PrepareFolder(*g);
  }
  panel::sampling::bSampleStop = 0;
  panel::sampling::g_sampleChanged = 0;
  return 1;
}

// Frees every group and its ring under the work lock, then drops the cached time chunks.
PANEL_EXTERN_C PANEL_API int CleanHMISample(void) {
  std::lock_guard<std::mutex> work(panel::sampling::g_sampleWorkMutex);
  panel::sampling::gHMISampleDef.clear();
  panel::sampling::gHMISampleDef.shrink_to_fit();
  panel::sampling::ForgetTimeChunks();
  return 0;
}

// Each accessor returns its fallback of 0, -1 or null when Group yields no group.
PANEL_EXTERN_C PANEL_API int HMIGetSampleDefNum(void) {
  return static_cast<int>(panel::sampling::gHMISampleDef.size());
}

PANEL_EXTERN_C PANEL_API int HMIGetSampleChannels(int g) {
  SampleGroup *s = Group(g);
  return s ? s->channels : 0;
}

PANEL_EXTERN_C PANEL_API const char *HMIGetSampleDesc(int g) {
  SampleGroup *s = Group(g);
  return s ? GetSymbolByID(s->desc) : nullptr;
}

PANEL_EXTERN_C PANEL_API int HMIGetSampleDatalength(int g) {
  SampleGroup *s = Group(g);
  return s ? s->recordLength : 0;
}

// Null until the group's folder is known. The acquire load pairs with the store that publishes
// folder.
PANEL_EXTERN_C PANEL_API const char *HMIGetSamplePath(int g) {
  SampleGroup *s = Group(g);
  return s && s->folderKnown.load(std::memory_order_acquire) ? s->folder.c_str() : nullptr;
}

PANEL_EXTERN_C PANEL_API int HMIGetMaxRealSamples(int g) {
  SampleGroup *s = Group(g);
  return s ? s->ringSize : 0;
}

PANEL_EXTERN_C PANEL_API int HMIGetMaxHistoryDay(int g) {
  SampleGroup *s = Group(g);
  return s ? s->maxDay : 0;
}

// A bit source reports STD_BOOL whatever the register's own type is.
PANEL_EXTERN_C PANEL_API int HMIGetSampleChannelType(int g) {
  SampleGroup *s = Group(g);
  if (!s) return -1;
  return s->sourceBit >= 0 ? STD_BOOL : GetRegisterStandardType(s->source);
}

PANEL_EXTERN_C PANEL_API int HMIGetSampleChannelSize(int g) {
  SampleGroup *s = Group(g);
  return s ? s->elementSize : -1;
}

PANEL_EXTERN_C PANEL_API int HMIGetSampletype(int g) {
  SampleGroup *s = Group(g);
  return s ? (s->triggered ? 1 : 0) : -1;
}

// Rebuilds the 8 bytes with low first, in host memory order, then converts them by the standard
// type.
PANEL_EXTERN_C PANEL_API double GetRealValue(uint32_t low, uint32_t high, int stdtype) {
  uint8_t b[8];
  memcpy(b, &low, 4);
  memcpy(b + 4, &high, 4);
  return PanelStdToDouble(stdtype, b);
}
