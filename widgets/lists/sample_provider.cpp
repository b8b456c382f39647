// Sample lists (source 3): the history of one sample group, a record per row
// (number, date, time, then the channels), or of several groups, one group's
// first channel per column from item 3 on. At most 1000 records per group
// are held, newest first. The poll reloads up to now so new records show,
// until Return re-filters by time (F5 goes back to following).
//
// Owns the record buffers. A group without a record length fails creation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/services/sampling.h"
#include "widgets/lists/list_internal.h"
#include "widgets/widget_params.h"

namespace lists {

namespace {

constexpr int kFormatSlot = 32;
constexpr int kMaxGroups = 32;

struct GroupBuffer {
  int group = 0;
  int recordLength = 0;
  int channelType = 0, channelSize = 0;
  std::vector<uint8_t> data;  // newest record first
  int records = 0;
};

uint32_t NowSeconds() { return static_cast<uint32_t>(PanelWallClockMs() / 1000); }

class SampleProvider : public Provider {
 public:
  SampleProvider() : Provider(LISTSRC_SAMPLE) {}

  bool Open(HtmlElement *element, int columns) {
    int32_t ids[kMaxGroups] = {0};
    const int n = getWidgetArrayIntParam(element, "sampid", ids, kMaxGroups);
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i) {
      GroupBuffer g;
      g.group = ids[i] - 1;
      g.recordLength = HMIGetSampleDatalength(g.group);
      if (g.recordLength <= 0) return false;
      g.channelType = HMIGetSampleChannelType(g.group);
      g.channelSize = HMIGetSampleChannelSize(g.group);
      try {
        g.data.assign(static_cast<size_t>(g.recordLength) * LISTVIEW_WINDOW_RECORDS, 0);
      } catch (const std::bad_alloc &) {
        return false;
      }
      groups_.push_back(std::move(g));
    }
    const int c = std::max(columns, 1);
    std::vector<char> slots(static_cast<size_t>(c) * kFormatSlot, 0);
    getWidgetArrayStrParam(element, "format", slots.data(), kFormatSlot, c);
    for (int i = 0; i < c; ++i) {
      const char *s = &slots[static_cast<size_t>(i) * kFormatSlot];
      formats_.emplace_back(s, strnlen(s, kFormatSlot));
    }
    Load(0, NowSeconds());
    return true;
  }

  int Header(int item, char *buf, size_t size) override {
    if (item < 0 || !buf || size == 0) return -1;
    if (item < 3) return SymbolText(31 + item, buf, size);
    const GroupBuffer *g = GroupOfItem(item);
    const char *desc = g ? HMIGetSampleDesc(g->group) : nullptr;
    if (desc && *desc && strcmp(desc, " ") != 0) return TextResult(snprintf(buf, size, "%s", desc), size);
    char ch[64];
    if (SymbolText(34, ch, sizeof ch) < 0 || strcmp(ch, " ") == 0) snprintf(ch, sizeof ch, "CH");
    return TextResult(snprintf(buf, size, "%s%02d", ch, item - 2), size);
  }

  int Cell(int row, int item, char *buf, size_t size, int column) override {
    if (row < 0 || row >= Count() || item < 0 || !buf || size == 0) return -1;
    const GroupBuffer &first = groups_.front();
    if (item == 0) return TextResult(snprintf(buf, size, "%06d", row + 1), size);
    if (item < 3) {
      if (row >= first.records) return -1;
      uint32_t t = 0;
      memcpy(&t, Record(first, row), 4);
      return item == 1 ? FormatDate(t, 0, buf, size) : FormatTime(t, 0, buf, size);
    }
    const GroupBuffer *g = GroupOfItem(item);
    if (!g || row >= g->records || g->channelSize <= 0) return -1;
    const int channel = groups_.size() > 1 ? 0 : item - 3;
    const size_t at = 4 + static_cast<size_t>(channel) * static_cast<size_t>(g->channelSize);
    if (at + static_cast<size_t>(g->channelSize) > static_cast<size_t>(g->recordLength)) return -1;
    // The channel's bytes, padded so a conversion never reads past them.
    uint8_t value[264] = {0};
    memcpy(value, Record(*g, row) + at, std::min<size_t>(static_cast<size_t>(g->channelSize), sizeof value - 1));
    const char *fmt = column >= 0 && column < static_cast<int>(formats_.size()) && !formats_[static_cast<size_t>(column)].empty()
                          ? formats_[static_cast<size_t>(column)].c_str()
                          : "%d";
    return TextResult(StandardSnprintf(buf, size, fmt, g->channelType, value), size);
  }

  int Count() override {
    int n = 0;
    for (const GroupBuffer &g : groups_) n = std::max(n, g.records);
    return n;
  }

  int Modify(ListView *lv, int key) override {
    if (key == LISTKEY_RETURN && lv) {
      uint32_t to = ReadSeconds(lv->etime);
      Load(ReadSeconds(lv->stime), to ? to : NowSeconds());
      following_ = false;
    } else if (key == LISTKEY_F5) {
      Load(0, NowSeconds());
      following_ = true;
      if (lv) {
        lv->yoff = 0;
        lv->records = Count();
      }
    }
    return 0;
  }

  // A deletion reloads up to now; so does every poll while the list follows
  // the present (not re-filtered by time), and new records are a change.
  int CheckChanged() override {
    const bool deleted = CheckSampleChanged() != 0;
    if (!deleted && !following_) return -1;
    const int before = Count();
    const uint32_t newestBefore = Newest();
    Load(0, NowSeconds());
    following_ = following_ || deleted;
    return deleted || Count() != before || Newest() != newestBefore ? Count() : -1;
  }

 private:
  static const uint8_t *Record(const GroupBuffer &g, int row) {
    return g.data.data() + static_cast<size_t>(row) * static_cast<size_t>(g.recordLength);
  }
  const GroupBuffer *GroupOfItem(int item) const {
    if (groups_.empty()) return nullptr;
    if (groups_.size() == 1) return &groups_.front();
    const size_t k = static_cast<size_t>(item - 3);
    return k < groups_.size() ? &groups_[k] : nullptr;
  }
  uint32_t Newest() const {
    uint32_t t = 0;
    for (const GroupBuffer &g : groups_)
      if (g.records > 0) {
        uint32_t v = 0;
        memcpy(&v, g.data.data(), 4);
        t = std::max(t, v);
      }
    return t;
  }
  void Load(uint32_t from, uint32_t to) {
    for (GroupBuffer &g : groups_) {
      const int n = HMIReadHistorySample(g.group, from, to, g.data.data(), static_cast<int>(g.data.size()));
      g.records = std::clamp(n, 0, LISTVIEW_WINDOW_RECORDS);
    }
  }

  std::vector<GroupBuffer> groups_;
  std::vector<std::string> formats_;
  bool following_ = true;  // the poll reloads up to now
};

}  // namespace

std::unique_ptr<Provider> MakeSampleProvider(HtmlElement *element, int columns) {
  auto p = std::make_unique<SampleProvider>();
  if (!p->Open(element, columns)) return nullptr;
  return p;
}

}  // namespace lists
