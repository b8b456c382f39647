// Incoming MQTT messages: finds the subscribe topic a message belongs to and
// writes its values into registers, from a JSON "params" object or from a
// binary image laid out like the topic's data items.
//
// Called on the MQTT library's threads. It only reads the configuration
// (subscribe topics never change after loading) and writes registers; a
// message is checked completely before the first register is written.
#include "runtime/iot/mqtt_inbound.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>

#include "runtime/iot/mqtt_payload.h"

namespace panel {
namespace mqtt {
namespace {

struct JsonDeleter {
  void operator()(cJSON *json) const { cJSON_Delete(json); }
};

std::string Printable(const char *topic, size_t topicLen) { return std::string(topic, strnlen(topic, topicLen)); }

InboundResult Malformed(const char *topic, size_t topicLen, const char *why) {
  fprintf(stderr, "\nWarning: MQTT message on %s dropped: %s\n", Printable(topic, topicLen).c_str(), why);
  return kInboundMalformed;
}

bool MemberFits(const Item &item, const cJSON *member) {
  if (item.isString()) return cJSON_IsString(member) && member->valuestring;
  return cJSON_IsNumber(member) || cJSON_IsBool(member);
}

InboundResult ApplyJson(const Topic &sub, const char *topic, size_t topicLen, const void *payload, size_t length) {
  std::unique_ptr<cJSON, JsonDeleter> doc(cJSON_ParseWithLength(static_cast<const char *>(payload), length));
  if (!doc || !cJSON_IsObject(doc.get())) return Malformed(topic, topicLen, "not a JSON object");
  const cJSON *params = cJSON_GetObjectItemCaseSensitive(doc.get(), "params");
  if (!cJSON_IsObject(params)) return Malformed(topic, topicLen, "no \"params\" object");
  // Check every member first so that a bad message writes nothing.
  for (const Item &item : sub.items) {
    if (!item.isData()) continue;
    const cJSON *member = cJSON_GetObjectItemCaseSensitive(params, item.name.c_str());
    if (member && !MemberFits(item, member)) return Malformed(topic, topicLen, ("wrong type of " + item.name).c_str());
  }
  for (const Item &item : sub.items) {
    if (!item.isData()) continue;
    const cJSON *member = cJSON_GetObjectItemCaseSensitive(params, item.name.c_str());
    if (!member) continue;
    if (item.isString()) {
      char text[kStringBytes] = {0};  // zero-padded, not necessarily terminated
      memcpy(text, member->valuestring, strnlen(member->valuestring, sizeof text));
      SetRegisterValue(item.address, kStringBytes, text, kStringBytes);
    } else {
      double value = cJSON_IsBool(member) ? (cJSON_IsTrue(member) ? 1.0 : 0.0) : member->valuedouble;
      SetRegisterRealValue(item.address, item.bit, value);
    }
  }
  return kInboundApplied;
}

InboundResult ApplyBinary(const Config &cfg, const Topic &sub, const char *topic, size_t topicLen,
                          const void *payload, size_t length) {
  if (length != static_cast<size_t>(sub.dataSize)) {
    char why[80];
    snprintf(why, sizeof why, "%zu bytes where %d are expected", length, sub.dataSize);
    return Malformed(topic, topicLen, why);
  }
  const auto *bytes = static_cast<const uint8_t *>(payload);
  size_t offset = 0;
  for (const Item &item : sub.items) {
    if (!item.isData() || item.size <= 0) continue;
    if (item.isString()) {
      SetRegisterValue(item.address, kStringBytes, bytes + offset, kStringBytes);
    } else {
      uint8_t value[8] = {0};
      memcpy(value, bytes + offset, static_cast<size_t>(item.size));
      if (cfg.littleEndian) EndianSwap(value, item.stdType);
      SetRegisterValue(item.address, 1, value, item.size);
    }
    offset += static_cast<size_t>(item.size);
  }
  return kInboundApplied;
}

// Splits off the next level of a topic or filter; false at the end.
bool NextLevel(const char *&p, const char *end, const char *&levelStart, size_t &levelLen, bool &more) {
  if (!more) return false;
  levelStart = p;
  const char *slash = static_cast<const char *>(memchr(p, '/', static_cast<size_t>(end - p)));
  if (slash) {
    levelLen = static_cast<size_t>(slash - p);
    p = slash + 1;
  } else {
    levelLen = static_cast<size_t>(end - p);
    p = end;
    more = false;
  }
  return true;
}

}  // namespace

bool TopicMatches(const std::string &filter, const char *topic, size_t topicLen) {
  if (filter.empty() || !topic) return false;
  if (topicLen > 0 && topic[0] == '$' && (filter[0] == '+' || filter[0] == '#')) return false;
  const char *f = filter.data(), *fEnd = filter.data() + filter.size();
  const char *t = topic, *tEnd = topic + topicLen;
  bool fMore = true, tMore = true;
  const char *fLevel, *tLevel;
  size_t fLen, tLen;
  while (NextLevel(f, fEnd, fLevel, fLen, fMore)) {
    if (fLen == 1 && fLevel[0] == '#') return !fMore;  // "#" matches the parent and every level below
    if (!NextLevel(t, tEnd, tLevel, tLen, tMore)) return false;
    if (fLen == 1 && fLevel[0] == '+') continue;
    if (fLen != tLen || memcmp(fLevel, tLevel, fLen) != 0) return false;
  }
  return !tMore;
}

const Topic *FindSubscription(const Config &cfg, const char *topic, size_t topicLen) {
  for (const Topic &sub : cfg.subscribe)
    if (TopicMatches(sub.name, topic, topicLen)) return &sub;
  return nullptr;
}

InboundResult ApplyInbound(const Config &cfg, const char *topic, size_t topicLen, const void *payload,
                           size_t length) {
  const Topic *sub = FindSubscription(cfg, topic, topicLen);
  if (!sub) return kInboundIgnored;
  if (length > 0 && !payload) return Malformed(topic, topicLen, "no payload");
  if (sub->isBinary()) return ApplyBinary(cfg, *sub, topic, topicLen, payload, length);
  return ApplyJson(*sub, topic, topicLen, payload, length);
}

}  // namespace mqtt
}  // namespace panel
