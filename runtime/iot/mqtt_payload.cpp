// Payload building for the MQTT bridge: which publish topics fire in a cycle
// (on change, on trigger, periodically) and what they carry (binary images
// of register values or JSON documents described by the topic's items).
//
// Runs on the bridge thread only. It reads registers and, for triggers with
// "follow", writes the trigger register back; it never talks to the broker
// itself: finished payloads go to the PublishFn the caller passes in.
#include "runtime/iot/mqtt_payload.h"

#include <cjson/cJSON.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/platform/seams.h"

namespace panel {
namespace mqtt {
namespace {

constexpr double kChangeEpsilon = 0.00001;
constexpr size_t kPathComponentMax = 59;

struct JsonDeleter {
  void operator()(cJSON *json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// cJSON's formatted print as a std::string ("" when printing fails).
std::string Print(const cJSON *json) {
  char *text = cJSON_Print(json);
  if (!text) return std::string();
  std::string out(text);
  cJSON_free(text);
  return out;
}

void ReadString(const Item &item, uint8_t (&text)[kStringBytes]) {
  memset(text, 0, sizeof text);
  GetRegisterValue(item.address, kStringBytes, text, kStringBytes);
}

// A string register's bytes up to the first zero byte, never past 20.
std::string StringText(const uint8_t *bytes) {
  const void *end = memchr(bytes, 0, kStringBytes);
  size_t len = end ? static_cast<size_t>(static_cast<const uint8_t *>(end) - bytes) : kStringBytes;
  return std::string(reinterpret_cast<const char *>(bytes), len);
}

// Compares a data item with its previous value and stores the new one.
bool ChangedAndStore(Item &item) {
  if (item.isString()) {
    uint8_t text[kStringBytes];
    ReadString(item, text);
    if (memcmp(text, item.lastText.data(), kStringBytes) == 0) return false;
    memcpy(item.lastText.data(), text, kStringBytes);
    return true;
  }
  double value = GetRegisterRealValue(item.address, item.bit);
  bool changed = std::isnan(value) != std::isnan(item.lastValue) || std::fabs(value - item.lastValue) > kChangeEpsilon;
  if (changed) item.lastValue = value;  // small drifts add up until they count
  return changed;
}

// Appends one data item's bytes to a binary payload.
void AddBinaryItem(const Config &cfg, const Item &item, std::vector<uint8_t> &buffer, int &fill) {
  if (!item.isData() || item.size <= 0 || fill + item.size > static_cast<int>(buffer.size())) return;
  uint8_t *dst = buffer.data() + fill;
  if (item.isString()) {
    GetRegisterValue(item.address, kStringBytes, dst, kStringBytes);
  } else {
    uint8_t value[8] = {0};
    GetRegisterValue(item.address, 1, value, item.size);
    if (cfg.littleEndian) EndianSwap(value, item.stdType);
    memcpy(dst, value, static_cast<size_t>(item.size));
  }
  fill += item.size;
}

cJSON *MakeJsonValue(const Item &item, bool useStored) {
  switch (item.type) {
    case kItemObject:
      return cJSON_CreateObject();
    case kItemArray:
      return cJSON_CreateArray();
    case kItemValue:
      break;
    default:
      return nullptr;
  }
  switch (item.stype) {
    case kSourceConstant:
      return cJSON_CreateString(item.value.c_str());
    case kSourceRegister:
      if (item.vtype == 0 && item.isString()) {
        if (useStored) return cJSON_CreateString(StringText(item.lastText.data()).c_str());
        uint8_t text[kStringBytes];
        ReadString(item, text);
        return cJSON_CreateString(StringText(text).c_str());
      }
      return cJSON_CreateNumber(useStored && !item.isString() ? item.lastValue
                                                             : GetRegisterRealValue(item.address, item.bit));
    case kSourceTime: {
      char text[64];
      int64_t seconds = getDateTime(text, sizeof text);
      return item.vtype == 0 ? cJSON_CreateString(text) : cJSON_CreateNumber(static_cast<double>(seconds));
    }
    default:
      return nullptr;
  }
}

// Adds one item under its parent object (or array) of a JSON payload.
// useStored: take a data item's value from the change detection just done.
void AddJsonItem(const Item &item, cJSON *root, bool useStored) {
  cJSON *parent = findJsonObjByPath(root, item.path.c_str(), static_cast<int>(item.depth) - 1);
  if (!parent) return;
  cJSON *node = MakeJsonValue(item, useStored);
  if (!node) return;
  if (cJSON_IsArray(parent))
    cJSON_AddItemToArray(parent, node);
  else
    cJSON_AddItemToObject(parent, item.name.c_str(), node);
}

// Decides whether a trigger topic fires and remembers the level (full width).
bool TriggerFires(Topic &topic) {
  uint32_t value = GetRegisterIntValue(topic.trigAddress, topic.trigBit);
  bool fire = false;
  switch (topic.condition) {
    case kRising:
      fire = topic.lastTrigger == 0 && value != 0;
      break;
    case kFalling:
      fire = topic.lastTrigger != 0 && value == 0;
      break;
    case kAnyChange:
      fire = value != topic.lastTrigger;
      break;
    default:
      break;
  }
  topic.lastTrigger = value;
  return fire;
}

// Periodic topics count real elapsed time and keep the remainder when they
// fire, so an overrunning cycle neither drifts the schedule nor bursts.
bool PeriodElapsed(Topic &topic, int elapsedMs) {
  topic.elapsed += std::max(elapsedMs, 0);
  if (topic.elapsed < topic.interval) return false;
  topic.elapsed = topic.interval > 0 ? topic.elapsed % topic.interval : 0;
  return true;
}

void ResetFollowedTrigger(Topic &topic) {
  if (!topic.follow) return;
  if (topic.condition == kRising) {
    topic.lastTrigger = 0;
    SetRegisterRealValue(topic.trigAddress, topic.trigBit, 0.0);
  } else if (topic.condition == kFalling) {
    topic.lastTrigger = 1;
    SetRegisterRealValue(topic.trigAddress, topic.trigBit, 1.0);
  }
}

// Builds and hands over one topic's payload. Returns 1 when one was handed over.
int RunTopic(Config &cfg, Topic &topic, int elapsedMs, PublishFn publish, void *ctx) {
  bool fired = false;
  bool binary = topic.isBinary();
  std::vector<uint8_t> buffer;
  int fill = 0;
  JsonPtr root;
  if (binary)
    buffer.assign(static_cast<size_t>(std::max(topic.dataSize, 0)), 0);
  else
    root.reset(cJSON_CreateObject());
  if (!binary && !root) return 0;

  auto addAll = [&](bool useStored) {
    for (const Item &item : topic.items) {
      if (binary)
        AddBinaryItem(cfg, item, buffer, fill);
      else
        AddJsonItem(item, root.get(), useStored);
    }
  };

  switch (topic.sendingMode) {
    case kOnTrigger:
      fired = TriggerFires(topic);
      if (fired) addAll(false);
      break;
    case kPeriodic:
      fired = PeriodElapsed(topic, elapsedMs);
      if (fired) addAll(false);
      break;
    case kOnChange:
      for (Item &item : topic.items) {
        bool changed = item.isData() && ChangedAndStore(item);
        fired = fired || changed;
        if (!binary && (changed || !item.isData())) AddJsonItem(item, root.get(), true);
      }
      if (fired && binary) addAll(false);
      break;
    default:
      break;
  }

  int sent = 0;
  if (fired && binary) {
    if (topic.dataSize > 0) {
      publish(ctx, topic, buffer.data(), topic.dataSize);
      sent = 1;
    }
  } else if (fired && root->child) {
    if (topic.format == 1 && topic.timestamp) {
      char text[64];
      getDateTime(text, sizeof text);
      cJSON_AddStringToObject(root.get(), "ts", text);
    }
    std::string text;
    if (topic.format == 1 && topic.dwrapper) {
      JsonPtr wrapper(cJSON_CreateObject());
      cJSON_AddItemToObject(wrapper.get(), "d", root.release());
      text = Print(wrapper.get());
    } else {
      text = Print(root.get());
    }
    if (!text.empty()) {
      publish(ctx, topic, text.data(), static_cast<int>(text.size()));
      sent = 1;
    }
  }
  if (fired && topic.sendingMode == kOnTrigger) ResetFollowedTrigger(topic);
  return sent;
}

}  // namespace

void EndianSwap(void *value, int standardType) {
  auto *bytes = static_cast<uint8_t *>(value);
  switch (standardType) {
    case STD_INT16:
    case STD_UINT16:
      std::reverse(bytes, bytes + 2);
      break;
    case STD_INT32:
    case STD_UINT32:
    case STD_FLOAT:
      std::reverse(bytes, bytes + 4);
      break;
    case STD_DOUBLE:
      std::reverse(bytes, bytes + 8);
      break;
    default:
      break;
  }
}

int64_t getDateTime(char *out, size_t n) {
  int64_t ms = PanelWallClockMs();
  time_t seconds = static_cast<time_t>(ms / 1000);
  long millis = static_cast<long>(ms % 1000);
  struct tm local;
  localtime_r(&seconds, &local);
  snprintf(out, n, "%04d/%02d/%02d %02d:%02d:%02d.%ld", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           local.tm_hour, local.tm_min, local.tm_sec, millis);
  return static_cast<int64_t>(seconds);
}

// Depth 0 is the root; no path or a negative depth is none. Otherwise the
// components between successive "/" are looked up from the root, at most
// depth of them; a component that is empty, too long or not followed by "/"
// ends the walk at the object reached. A component that names no member
// gives none, so an item whose parent is missing is left out.
cJSON *findJsonObjByPath(cJSON *root, const char *path, int depth) {
  if (depth == 0) return root;
  if (!path || depth < 0) return nullptr;
  cJSON *current = root;
  const char *p = strchr(path, '/');
  for (int level = 0; p && level < depth; ++level) {
    const char *start = p + 1;
    const char *end = strchr(start, '/');
    if (!end || end == start || static_cast<size_t>(end - start) > kPathComponentMax) break;
    std::string component(start, static_cast<size_t>(end - start));
    current = cJSON_GetObjectItemCaseSensitive(current, component.c_str());
    if (!current) return nullptr;
    p = end;
  }
  return current;
}

int RunPublishCycle(Config &cfg, int elapsedMs, PublishFn publish, void *ctx) {
  int sent = 0;
  for (Topic &topic : cfg.publish) sent += RunTopic(cfg, topic, elapsedMs, publish, ctx);
  return sent;
}

std::string AnnouncementText(const Config &cfg, Announcement which) {
  JsonPtr root(cJSON_CreateObject());
  cJSON *d = cJSON_AddObjectToObject(root.get(), "d");
  if (which == Announcement::kTopics) {
    cJSON *list = cJSON_AddArrayToObject(d, "topics");
    for (const Topic &topic : cfg.publish) {
      cJSON *entry = cJSON_CreateObject();
      cJSON_AddStringToObject(entry, "topic", topic.name.c_str());
      cJSON_AddItemToArray(list, entry);
    }
  } else {
    cJSON_AddBoolToObject(d, "connected", which == Announcement::kOnline);
  }
  char text[64];
  getDateTime(text, sizeof text);
  cJSON_AddStringToObject(root.get(), "ts", text);
  return Print(root.get());
}

std::string WillText() {
  JsonPtr root(cJSON_CreateObject());
  cJSON *d = cJSON_AddObjectToObject(root.get(), "d");
  cJSON_AddBoolToObject(d, "connected", false);
  return Print(root.get());
}

}  // namespace mqtt
}  // namespace panel
