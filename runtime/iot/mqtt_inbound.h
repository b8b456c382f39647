// Incoming messages: matching a message's topic against the subscribe
// topics and writing the registers its payload carries.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/iot/mqtt_config.h"

namespace panel {
namespace mqtt {

// MQTT topic-filter matching: "+" one level, "#" the rest (last level only);
// filters starting with a wildcard do not match topics starting with "$".
bool TopicMatches(const std::string &filter, const char *topic, size_t topicLen);

// The first subscribe topic whose filter matches (null when none).
const Topic *FindSubscription(const Config &cfg, const char *topic, size_t topicLen);

enum InboundResult { kInboundApplied = 0, kInboundIgnored = 1, kInboundMalformed = -1 };

// Writes the registers of one message. The payload is used with its length
// only (never read as a NUL-terminated text). A malformed message is reported
// on standard error and changes no register. Safe on any thread: it reads the
// configuration and writes registers only.
InboundResult ApplyInbound(const Config &cfg, const char *topic, size_t topicLen, const void *payload,
                           size_t length);

}  // namespace mqtt
}  // namespace panel
