// Reader of "mqttdef.xml": broker settings, the four system topics and the
// publish and subscribe lists with their payload items.
//
// Owns turning the XML into a Config. It never talks to the broker and never
// writes a register; it reads registers only for their element size, their
// standard type and the trigger levels a topic starts from.
#include "runtime/iot/mqtt_config.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "runtime/xml_util.h"

namespace panel {
namespace mqtt {
namespace {

// Field widths of the record the values come from; longer texts are cut.
constexpr size_t kClientIdMax = 255;
constexpr size_t kCredentialMax = 127;
constexpr size_t kHostMax = 128;
constexpr size_t kTopicNameMax = 255;
constexpr size_t kItemNameMax = 59;

std::string Cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

int Int(const xmlNode *node, const char *attr) { return static_cast<int>(XmlAttrInt(node, attr, 0)); }

bool HasPrefix(const xmlNode *node, const char *prefix) {
  return strncmp(XmlName(node), prefix, strlen(prefix)) == 0;
}

// Parses an address attribute; a missing one leaves address 0, bit -1.
void ReadAddress(const xmlNode *node, const char *attr, HmiAddress &address, int &bit) {
  address = 0;
  bit = -1;
  if (!XmlHasAttr(node, attr)) return;
  std::string text = XmlAttr(node, attr);
  HmiAddress parsed = 0;
  bit = strtohmiaddr(text.c_str(), &parsed);
  address = parsed;
}

void LoadItem(const xmlNode *node, Item &item) {
  item.type = static_cast<uint8_t>(Int(node, "type"));
  item.vtype = static_cast<uint8_t>(Int(node, "vtype"));
  item.stype = static_cast<uint8_t>(Int(node, "stype"));
  item.depth = static_cast<uint8_t>(Int(node, "depth"));
  item.value = XmlAttr(node, "value");
  item.path = XmlAttr(node, "path");
  item.name = Cut(XmlAttr(node, "name"), kItemNameMax);
  ReadAddress(node, "addr", item.address, item.bit);
  if (!item.isData()) return;
  item.stdType = GetRegisterStandardType(item.address);
  if (item.isString()) {
    item.size = kStringBytes;
    item.lastText.fill(0);
    memcpy(item.lastText.data(), "old", 3);
  } else {
    item.size = GetRegisterElementSize(item.address);
    if (item.size < 0) item.size = 0;
    if (item.size > 8) item.size = 8;  // values are converted through at most 8 bytes
  }
}

// "num" below 0 leaves the topic without items. Only "item" elements that
// exist are loaded, so a count larger than the list adds no empty nodes.
void LoadItemList(const xmlNode *itemsNode, Topic &topic) {
  topic.items.clear();
  topic.dataSize = 0;
  if (!itemsNode) return;
  long num = XmlAttrInt(itemsNode, "num", 0);
  if (num < 0) {
    fprintf(stderr, "\nWarning: mqtt topic %s: item count %ld ignored\n", topic.name.c_str(), num);
    return;
  }
  XmlForEachElement(itemsNode, [&](xmlNode *child) {
    if (static_cast<long>(topic.items.size()) >= num || !HasPrefix(child, "item")) return;
    topic.items.emplace_back();
    LoadItem(child, topic.items.back());
    if (topic.items.back().isData()) topic.dataSize += topic.items.back().size;
  });
}

void LoadTopic(const xmlNode *node, Topic &topic) {
  topic = Topic();
  topic.name = Cut(XmlAttr(node, "topic"), kTopicNameMax);
  topic.enable = Int(node, "enable") != 0;
  topic.qos = static_cast<uint8_t>(Int(node, "qos"));
  topic.retain = Int(node, "retain") != 0;
  topic.sendingMode = Int(node, "sendingMode");
  ReadAddress(node, "trigaddr", topic.trigAddress, topic.trigBit);
  topic.follow = Int(node, "follow") != 0;
  topic.condition = static_cast<uint8_t>(Int(node, "condition"));
  topic.interval = Int(node, "interval");
  topic.format = static_cast<uint8_t>(Int(node, "format"));
  topic.dwrapper = Int(node, "dwrapper") != 0;
  topic.timestamp = Int(node, "timestamp") != 0;
  if (topic.trigAddress != 0) topic.lastTrigger = GetRegisterIntValue(topic.trigAddress, topic.trigBit);
  LoadItemList(XmlChild(node, "items"), topic);
}

// "num" below 1 leaves the list empty; otherwise the first "num" topic
// elements that exist are loaded.
void LoadTopicList(const xmlNode *listNode, std::vector<Topic> &topics) {
  topics.clear();
  if (!listNode) return;
  long num = XmlAttrInt(listNode, "num", 0);
  if (num < 1) return;
  XmlForEachElement(listNode, [&](xmlNode *child) {
    if (static_cast<long>(topics.size()) >= num || !HasPrefix(child, "topic")) return;
    topics.emplace_back();
    LoadTopic(child, topics.back());
  });
}

void LoadSystemTopics(const xmlNode *sysNode, Config &cfg) {
  static const char *const kNames[kSysCount] = {"Topics", "Online", "Offline", "Will"};
  XmlForEachElement(sysNode, [&](xmlNode *child) {
    if (!HasPrefix(child, "topic")) return;
    std::string name = XmlAttr(child, "name");
    for (int i = 0; i < kSysCount; ++i)
      if (name == kNames[i]) LoadTopic(child, cfg.sys[i]);
  });
}

void LoadTls(const xmlNode *server, TlsSettings &tls) {
  tls.verifyPeer = XmlAttrInt(server, "sslVerify", 1) != 0;
  tls.caPath = XmlAttr(server, "caPath");
  tls.keyStore = XmlAttr(server, "keyStore");
  tls.trustStore = XmlAttr(server, "trustStore");
  tls.privateKey = XmlAttr(server, "privateKey");
  tls.privateKeyPassword = XmlAttr(server, "privateKeyPassword");
  tls.cipherList = XmlAttr(server, "cipherList");
  tls.pskIdentity = XmlAttr(server, "pskIdentity");
  tls.pskKey = XmlAttr(server, "pskKey");
  tls.messageExpiry = Int(server, "messageExpiry");
  tls.userPropertyName = XmlAttr(server, "userPropName");
  tls.userPropertyValue = XmlAttr(server, "userPropValue");
}

void LoadServer(const xmlNode *server, Config &cfg) {
  if (!server) return;
  ReadAddress(server, "statusAddr", cfg.statusAddress, cfg.statusBit);
  ReadAddress(server, "ctrlAddr", cfg.controlAddress, cfg.controlBit);
  cfg.protocol = Int(server, "protocol");
  cfg.clientId = Cut(XmlAttr(server, "clientId"), kClientIdMax);
  cfg.authEnable = Int(server, "authEnable") != 0;
  if (cfg.authEnable) {
    cfg.username = Cut(XmlAttr(server, "username"), kCredentialMax);
    cfg.password = Cut(XmlAttr(server, "password"), kCredentialMax);
  }
  std::string host = Int(server, "useDomain") != 0 ? XmlAttr(server, "domain") : XmlAttr(server, "ip");
  cfg.server = Cut(host, kHostMax) + ":" + XmlAttr(server, "port");
  cfg.keepAliveTime = Int(server, "keepAliveTime");
  cfg.connectTime = Int(server, "connectTime");
  cfg.autoReconnect = Int(server, "autoReconnect") != 0;
  cfg.maxCacheNum = Int(server, "maxCacheNum");
  LoadTls(server, cfg.tls);
  LoadSystemTopics(XmlChild(server, "sysTopic"), cfg);
}

}  // namespace

std::unique_ptr<Config> LoadConfig(const std::string &path) {
  // A project without a bridge simply has no file: no message for that.
  if (access(path.c_str(), F_OK) != 0) return nullptr;
  XmlDocPtr doc = XmlLoadFile(path);
  xmlNode *mqtt = XmlChild(XmlRoot(doc), "mqtt");
  if (!mqtt) return nullptr;
  auto cfg = std::make_unique<Config>();
  cfg->enable = Int(mqtt, "enable") != 0;
  cfg->cleanSession = Int(mqtt, "cleanSession") != 0;
  cfg->debug = 0;
  cfg->traceLevel = 0;
  cfg->littleEndian = true;
  LoadServer(XmlChild(mqtt, "server"), *cfg);
  LoadTopicList(XmlChild(mqtt, "subscribe"), cfg->subscribe);
  LoadTopicList(XmlChild(mqtt, "publish"), cfg->publish);
  return cfg;
}

bool ServerUsesTls(const std::string &server) {
  return server.compare(0, 6, "ssl://") == 0 || server.compare(0, 6, "wss://") == 0;
}

}  // namespace mqtt
}  // namespace panel
