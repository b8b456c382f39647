// The MQTT bridge's configuration and per-topic state, as read from the
// project's "mqttdef.xml", and the reader that fills it.
//
// Ownership: one Config owns every topic and item. After loading, the
// definition fields never change; only the bridge thread touches the
// per-cycle state fields (elapsed, last values, unsubscribed). Subscribe
// topics are read by the library's callback threads and are never modified
// after loading, so they need no lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/registers.h"

namespace panel {
namespace mqtt {

constexpr int kStringBytes = 20;          // bytes a string register contributes
constexpr double kUnsetValue = -99999.0;  // previous value before the first cycle
constexpr int kCycleMs = 200;             // bridge cycle

enum ItemType : uint8_t { kItemObject = 0, kItemArray = 1, kItemValue = 2 };
enum ItemSource : uint8_t { kSourceConstant = 0, kSourceRegister = 1, kSourceTime = 2 };
enum SendingMode : int { kOnChange = 0, kOnTrigger = 1, kPeriodic = 2 };
enum TriggerCondition : uint8_t { kRising = 0, kFalling = 1, kAnyChange = 2 };
enum SystemTopic : int { kSysTopics = 0, kSysOnline = 1, kSysOffline = 2, kSysWill = 3, kSysCount = 4 };

struct Item {
  uint8_t type = kItemObject;      // JSON object, JSON array or value
  uint8_t vtype = 0;               // 0: text where the source allows it; else number
  uint8_t stype = kSourceConstant; // constant text, register or current time
  uint8_t depth = 0;               // nesting level, 1 = directly in the payload object
  std::string value;               // constant text
  std::string path;                // slash-separated parents ("/status/temp")
  std::string name;                // JSON key and key in incoming "params"
  HmiAddress address = 0;          // register of a register value
  int bit = -1;                    // its bit number (-1: whole element)
  int stdType = 0;                 // standard type of the register, read at load
  int size = 0;                    // bytes in a binary payload (20 for a string)
  double lastValue = kUnsetValue;  // previous numeric value (change detection)
  std::array<uint8_t, kStringBytes> lastText{};  // previous string value, "old" at load

  bool isData() const { return type == kItemValue && stype == kSourceRegister; }
  bool isString() const { return stdType == STD_STRING; }
};

struct Topic {
  bool enable = false;          // system topics only
  uint8_t qos = 0;              // QoS of publish and subscribe
  bool retain = false;          // retained flag of publishes
  int sendingMode = kOnChange;  // on change, on trigger, periodic
  int interval = 0;             // period in milliseconds (periodic)
  int elapsed = 0;              // milliseconds since the last periodic send
  HmiAddress trigAddress = 0;   // trigger register (on trigger)
  int trigBit = -1;             // its bit number
  uint8_t condition = kRising;  // rising, falling or any change
  bool follow = false;          // reset the trigger after sending
  uint32_t lastTrigger = 0;     // trigger value of the previous cycle, full width
  std::string name;             // topic name or filter
  uint8_t format = 0;           // 0 binary; 1 JSON with time stamp and wrapper; else plain JSON
  bool dwrapper = false;        // format 1: wrap as {"d": payload}
  bool timestamp = false;       // format 1: add "ts"
  int dataSize = 0;             // bytes of a binary payload
  std::vector<Item> items;      // payload description
  bool unsubscribed = false;    // unsubscribed on request (bridge thread only)

  bool isBinary() const { return format == 0; }
};

// TLS, PSK and MQTT 5 publish properties. Project files normally carry none
// of them; optional attributes of "server" set them: "sslVerify", "caPath",
// "keyStore", "trustStore", "privateKey", "privateKeyPassword", "cipherList",
// "pskIdentity", "pskKey", "messageExpiry", "userPropName", "userPropValue".
struct TlsSettings {
  bool verifyPeer = true;           // check the broker's certificate
  std::string caPath;               // folder of CA certificates
  std::string keyStore;             // client certificate chain (PEM)
  std::string trustStore;           // trusted CA certificates (PEM file)
  std::string privateKey;           // client private key (PEM)
  std::string privateKeyPassword;   // its password
  std::string cipherList;           // OpenSSL cipher list
  std::string pskIdentity;          // TLS-PSK identity
  std::string pskKey;               // TLS-PSK key, hex text
  int messageExpiry = 0;            // MQTT 5 message expiry interval (s), 0 = none
  std::string userPropertyName;     // MQTT 5 user property on publishes
  std::string userPropertyValue;
};

struct Config {
  bool enable = false;              // bridge on or off
  bool cleanSession = false;        // clean-session flag for MQTT 3.x
  HmiAddress statusAddress = 0;     // receives the connection status (0 = none)
  int statusBit = -1;
  HmiAddress controlAddress = 0;    // read as a command (0 = none)
  int controlBit = -1;
  int debug = 0;                    // diagnostic prints
  int traceLevel = 0;               // library trace level when above 0
  int protocol = 0;                 // 3 (3.1), 4 (3.1.1) or 5
  std::string clientId;
  bool authEnable = false;
  std::string username;
  std::string password;
  std::string server;               // host ":" port, optionally with a scheme
  int keepAliveTime = 0;            // seconds
  bool autoReconnect = false;
  int connectTime = 0;              // connect timeout in seconds
  int maxCacheNum = 0;              // messages the library may buffer
  TlsSettings tls;
  bool littleEndian = true;         // numeric values travel byte-swapped (big-endian)
  std::array<Topic, kSysCount> sys; // Topics, Online, Offline, Will
  std::vector<Topic> publish;
  std::vector<Topic> subscribe;

  const Topic &sysTopic(SystemTopic which) const { return sys[which]; }
};

// Reads the definition file (normally the rooted "/var/setting/hmi/mqttdef.xml").
// Null when the file cannot be read or has no "mqtt" element.
std::unique_ptr<Config> LoadConfig(const std::string &path);

// True when a TLS scheme starts the server text.
bool ServerUsesTls(const std::string &server);

}  // namespace mqtt
}  // namespace panel
