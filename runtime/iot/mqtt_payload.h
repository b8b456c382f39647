// Building the bridge's outgoing payloads: the per-cycle decision which
// publish topics fire, their binary or JSON payloads, and the JSON texts of
// the connection announcements and the last will.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/iot/mqtt_config.h"

struct cJSON;

namespace panel {
namespace mqtt {

// Receives one finished payload; result 0 when the library accepted it.
using PublishFn = int (*)(void *ctx, const Topic &topic, const void *payload, int length);

// Byte order on the wire: swaps 2-byte (types 2, 3), 4-byte (4, 5, 6) and
// 8-byte (8) values in place; other types are left alone.
void EndianSwap(void *value, int standardType);

// Local date-time "YYYY/MM/DD hh:mm:ss.<ms>" (milliseconds as a plain
// decimal) into out; returns the seconds since the epoch.
int64_t getDateTime(char *out, size_t n);

// The object at depth components of path below root (see the .cpp).
cJSON *findJsonObjByPath(cJSON *root, const char *path, int depth);

// One bridge cycle over every publish topic: decides what fires (elapsedMs is
// the time since the previous cycle), builds the payloads and hands them to
// publish. Returns the number of payloads handed over.
int RunPublishCycle(Config &cfg, int elapsedMs, PublishFn publish, void *ctx);

// Announcement texts (cJSON formatted print).
enum class Announcement { kOnline, kOffline, kTopics };
std::string AnnouncementText(const Config &cfg, Announcement which);
std::string WillText();

}  // namespace mqtt
}  // namespace panel
