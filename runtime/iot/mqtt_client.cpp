// The MQTT connection: one Paho asynchronous client, its options and its
// callbacks. Owns the connection state; never builds payloads and never
// decides what to publish (that is the bridge thread's job). The only
// register writes made here come from incoming messages.
//
// Connection states (LinkState), driven by requests from the bridge thread
// (upper case) and by library callbacks (lower case):
//
//              CONNECT                     onReconnected
//   +------+ ----------> +------------+ -----------------> +--------+
//   | Idle |             | Connecting |                    | Online |
//   +------+ <---------- +------------+                    +--------+
//    ^  ^    onConnectFailure   ^                  connlost  |  ^  |
//    |  |                       | CONNECT        (auto on)   v  |  | DISCONNECT
//    |  |                   +------+         +--------------+ |  v
//    |  |                   | Lost |         | Reconnecting |-+ +---------------+
//    |  |                   +------+         +--------------+   | Disconnecting |
//    |  |                       ^       onReconnected           +---------------+
//    |  |                       | connlost (auto off), from Online       |
//    |  +-------------------------------------------------------------- +
//    |           onDisconnect, or the wait bound reached
//    +-- Close() from any state
//
// Invariants:
//  1. Publishing happens only in Online; every other state pauses the
//     bridge's publish cycle without losing topic state.
//  2. Online is entered only through onReconnected, which the library calls
//     after every established connection (first connect and automatic
//     reconnect); each call raises sessionStart once, and the bridge thread
//     then subscribes again and announces itself again. onConnect only
//     confirms a requested connect.
//  3. A rejected publish changes no state: the next cycle publishes again.
//  4. After Close() returns no callback reads the configuration or the
//     link: callbacks find the link through a token registry, and Close()
//     removes the token and waits for running callbacks before the client
//     is destroyed; a late callback finds no link and does nothing.
//  5. Disconnecting never waits longer than the caller's bound.
#include "runtime/iot/mqtt_client.h"

#include <MQTTReasonCodes.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "runtime/iot/mqtt_inbound.h"
#include "runtime/iot/mqtt_payload.h"
#include "runtime/platform/seams.h"

namespace panel {
namespace mqtt {
namespace {

constexpr int kMinRetrySeconds = 3;
constexpr int kMaxRetrySeconds = 60;
constexpr int kDisconnectFlushMs = 1000;  // time the library may spend on in-flight messages
constexpr int kDefaultBufferedMessages = 100;

const char *Nz(const std::string &s) { return s.empty() ? nullptr : s.c_str(); }

const char *ErrorText(int code) {
  const char *text = MQTTAsync_strerror(code);
  return text ? text : "unknown";
}

void trace_callback(enum MQTTASYNC_TRACE_LEVELS level, char *message) {
  fprintf(stderr, "Trace : %d, %s\n", static_cast<int>(level), message ? message : "");
}

}  // namespace

int StatusValue(LinkState state) {
  switch (state) {
    case LinkState::kOnline:
      return 2;
    case LinkState::kReconnecting:
    case LinkState::kLost:
      return 1;
    default:
      return 0;
  }
}

// Links that may receive callbacks, by token. Never destroyed: a library
// thread may still look a token up while the process exits.
std::mutex &RegistryMutex() {
  static std::mutex *mutex = new std::mutex;
  return *mutex;
}
std::map<uintptr_t, MqttLink *> &Registry() {
  static auto *links = new std::map<uintptr_t, MqttLink *>;
  return *links;
}
uintptr_t g_nextToken = 1;  // guarded by RegistryMutex()

// Admits one callback to its link while the link is registered and keeps
// Close() waiting until the callback is done.
class MqttLink::GateScope {
 public:
  explicit GateScope(void *context) {
    auto value = reinterpret_cast<uintptr_t>(context);
    subscribeIndex_ = static_cast<int>(value & 0xFFFFu) - 1;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(value >> 16);
    if (it == Registry().end()) return;
    link_ = it->second;
    link_->inFlight_.fetch_add(1);
  }
  ~GateScope() {
    if (link_) link_->inFlight_.fetch_sub(1);
  }
  GateScope(const GateScope &) = delete;
  GateScope &operator=(const GateScope &) = delete;
  explicit operator bool() const { return link_ != nullptr; }
  MqttLink *link() const { return link_; }
  // The subscribe topic a response is for (null for other callbacks).
  const Topic *topic() const {
    if (!link_ || subscribeIndex_ < 0 || subscribeIndex_ >= static_cast<int>(link_->cfg_.subscribe.size()))
      return nullptr;
    return &link_->cfg_.subscribe[static_cast<size_t>(subscribeIndex_)];
  }

 private:
  MqttLink *link_ = nullptr;
  int subscribeIndex_ = -1;
};

MqttLink::MqttLink(const Config &cfg) : cfg_(cfg) {
  MQTTAsync_responseOptions init = MQTTAsync_responseOptions_initializer;
  pubOpts_ = init;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  token_ = g_nextToken++;
  Registry()[token_] = this;
}

MqttLink::~MqttLink() {
  Close();
  MQTTProperties_free(&pubProps_);
}

int MqttLink::Create() {
  MQTTAsync_createOptions create = MQTTAsync_createOptions_initializer;
  create.sendWhileDisconnected = 0;
  create.maxBufferedMessages = cfg_.maxCacheNum > 0 ? cfg_.maxCacheNum : kDefaultBufferedMessages;
  create.restoreMessages = 1;
  create.persistQoS0 = 1;
  if (v5()) create.MQTTVersion = MQTTVERSION_5;
  if (cfg_.debug) printf("URL is %s\n", cfg_.server.c_str());
  int rc = MQTTAsync_createWithOptions(&client_, cfg_.server.c_str(), cfg_.clientId.c_str(),
                                       MQTTCLIENT_PERSISTENCE_NONE, nullptr, &create);
  if (rc != MQTTASYNC_SUCCESS) {
    fprintf(stderr, "Failed to create client, return code: %s\n", ErrorText(rc));
    client_ = nullptr;
    return -1;
  }
  if (cfg_.traceLevel > 0) {
    MQTTAsync_setTraceCallback(trace_callback);
    MQTTAsync_setTraceLevel(static_cast<enum MQTTASYNC_TRACE_LEVELS>(cfg_.traceLevel));
  }
  rc = MQTTAsync_setCallbacks(client_, Context(), connlost, messageArrived, delviterComplete);
  if (rc != MQTTASYNC_SUCCESS) {
    fprintf(stderr, "Failed to set callbacks, return code: %s\n", ErrorText(rc));
    return -1;
  }
  rc = MQTTAsync_setConnected(client_, Context(), onReconnected);
  if (rc != MQTTASYNC_SUCCESS) {
    fprintf(stderr, "Fail to set MQTTAsync_setConnected callback,return code %d\n", rc);
    return -1;
  }
  pubOpts_.context = Context();
  if (v5()) {
    pubOpts_.onSuccess5 = onPublish5;
    pubOpts_.onFailure5 = onPublishFailure5;
    if (cfg_.tls.messageExpiry > 0) {
      MQTTProperty prop;
      prop.identifier = MQTTPROPERTY_CODE_MESSAGE_EXPIRY_INTERVAL;
      prop.value.integer4 = static_cast<unsigned int>(cfg_.tls.messageExpiry);
      MQTTProperties_add(&pubProps_, &prop);
    }
    if (!cfg_.tls.userPropertyName.empty()) {
      MQTTProperty prop;
      prop.identifier = MQTTPROPERTY_CODE_USER_PROPERTY;
      prop.value.data.data = const_cast<char *>(cfg_.tls.userPropertyName.c_str());
      prop.value.data.len = static_cast<int>(cfg_.tls.userPropertyName.size());
      prop.value.value.data = const_cast<char *>(cfg_.tls.userPropertyValue.c_str());
      prop.value.value.len = static_cast<int>(cfg_.tls.userPropertyValue.size());
      MQTTProperties_add(&pubProps_, &prop);
    }
    pubOpts_.properties = pubProps_;
  } else {
    pubOpts_.onSuccess = onPublish;
    pubOpts_.onFailure = onPublishFailure;
  }
  return 0;
}

int MqttLink::Connect() {
  if (!client_) return -1;
  MQTTAsync_connectOptions opts = MQTTAsync_connectOptions_initializer;
  if (v5()) {
    MQTTAsync_connectOptions opts5 = MQTTAsync_connectOptions_initializer5;
    opts = opts5;
    opts.cleanstart = 1;
    opts.onSuccess5 = onConnect5;
    opts.onFailure5 = onConnectFailure5;
  } else {
    opts.cleansession = cfg_.cleanSession ? 1 : 0;
    opts.onSuccess = onConnect;
    opts.onFailure = onConnectFailure;
    opts.MQTTVersion = cfg_.protocol;
  }
  opts.keepAliveInterval = cfg_.keepAliveTime;
  // Without authentication no user name or password goes on the wire.
  if (cfg_.authEnable) {
    opts.username = cfg_.username.c_str();
    opts.password = cfg_.password.c_str();
  }
  opts.automaticReconnect = cfg_.autoReconnect ? 1 : 0;
  opts.minRetryInterval = kMinRetrySeconds;
  opts.maxRetryInterval = kMaxRetrySeconds;
  if (cfg_.connectTime > 0) opts.connectTimeout = cfg_.connectTime;
  opts.context = Context();

  MQTTAsync_willOptions will = MQTTAsync_willOptions_initializer;
  const Topic &willTopic = cfg_.sysTopic(kSysWill);
  if (willTopic.enable && !willTopic.name.empty()) {
    willText_ = WillText();
    will.topicName = willTopic.name.c_str();
    will.message = willText_.c_str();
    will.qos = willTopic.qos;
    will.retained = willTopic.retain ? 1 : 0;
    opts.will = &will;
  }

  MQTTAsync_SSLOptions ssl = MQTTAsync_SSLOptions_initializer;
  if (ServerUsesTls(cfg_.server)) {
    const TlsSettings &tls = cfg_.tls;
    ssl.enableServerCertAuth = tls.verifyPeer ? 1 : 0;
    ssl.CApath = Nz(tls.caPath);
    ssl.keyStore = Nz(tls.keyStore);
    ssl.trustStore = Nz(tls.trustStore);
    ssl.privateKey = Nz(tls.privateKey);
    ssl.privateKeyPassword = Nz(tls.privateKeyPassword);
    ssl.enabledCipherSuites = Nz(tls.cipherList);
    ssl.ssl_error_cb = onSSLError;
    ssl.ssl_error_context = Context();
    ssl.ssl_psk_cb = onPSKAuth;
    ssl.ssl_psk_context = Context();
    opts.ssl = &ssl;
  }

  connectFailed_.store(false);
  SetState(LinkState::kConnecting);
  int rc = MQTTAsync_connect(client_, &opts);
  if (rc != MQTTASYNC_SUCCESS) {
    fprintf(stderr, "Failed to start connectToIot, return code %s\n", ErrorText(rc));
    SetState(LinkState::kIdle);
    connectFailed_.store(true);
    return -1;
  }
  return 0;
}

int MqttLink::Disconnect(unsigned maxWaitMs) {
  if (!client_) return -1;
  MQTTAsync_disconnectOptions opts = MQTTAsync_disconnectOptions_initializer;
  if (v5()) {
    MQTTAsync_disconnectOptions opts5 = MQTTAsync_disconnectOptions_initializer5;
    opts = opts5;
    opts.onSuccess5 = onDisconnect5;
    opts.onFailure5 = onDisconnectFailure5;
  } else {
    opts.onSuccess = onDisconnect;
    opts.onFailure = onDisconnectFailure;
  }
  opts.timeout = kDisconnectFlushMs;
  opts.context = Context();
  SetState(LinkState::kDisconnecting);
  int rc = MQTTAsync_disconnect(client_, &opts);
  if (rc != MQTTASYNC_SUCCESS) {
    if (cfg_.debug) printf("Failed to start disconnect, return code: %s\n", ErrorText(rc));
    SetState(LinkState::kIdle);
    return -1;
  }
  // The broker may never confirm: wait in 100 ms steps up to the bound.
  for (unsigned waited = 0; state() == LinkState::kDisconnecting && waited < maxWaitMs; waited += 100)
    PanelSleepMs(100);
  if (state() == LinkState::kDisconnecting) {
    fprintf(stderr, "\nWarning: MQTT disconnect not confirmed within %u ms\n", maxWaitMs);
    SetState(LinkState::kIdle);
  }
  return 0;
}

int MqttLink::Publish(const Topic &topic, const void *payload, int length) {
  if (!client_ || topic.name.empty()) return -1;
  if (cfg_.debug) printf("Publishing data of length %d\n", length);
  MQTTAsync_responseOptions opts = pubOpts_;
  int rc = MQTTAsync_send(client_, topic.name.c_str(), length, payload, topic.qos, topic.retain ? 1 : 0, &opts);
  if (rc != MQTTASYNC_SUCCESS) {
    publishFailures_.fetch_add(1);
    if (cfg_.debug) printf("Error from MQTTAsync_send: %s\n", ErrorText(rc));
  }
  return rc;
}

int MqttLink::Subscribe(const Topic &topic) {
  if (!client_ || topic.name.empty()) return -1;
  int index = -1;
  for (size_t i = 0; i < cfg_.subscribe.size(); ++i)
    if (&cfg_.subscribe[i] == &topic) index = static_cast<int>(i);
  MQTTAsync_responseOptions opts = MQTTAsync_responseOptions_initializer;
  if (index >= 0) {
    opts.context = Context(index);
    if (v5()) {
      opts.onSuccess5 = onSubscribe5;
      opts.onFailure5 = onSubscribeFailure5;
    } else {
      opts.onSuccess = onSubscribe;
      opts.onFailure = onSubscribeFailure;
    }
  }
  int rc = MQTTAsync_subscribe(client_, topic.name.c_str(), topic.qos, &opts);
  if (rc != MQTTASYNC_SUCCESS && cfg_.debug) printf("Failed to subscribe, return code %s\n", ErrorText(rc));
  return rc;
}

int MqttLink::Unsubscribe(const Topic &topic) {
  if (!client_ || topic.name.empty()) return -1;
  MQTTAsync_responseOptions opts = MQTTAsync_responseOptions_initializer;
  return MQTTAsync_unsubscribe(client_, topic.name.c_str(), &opts);
}

void MqttLink::Close() {
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(token_);
  }
  while (inFlight_.load() != 0) PanelSleepMs(1);
  if (client_) MQTTAsync_destroy(&client_);
  client_ = nullptr;
  SetState(LinkState::kIdle);
}

void MqttLink::Connected() {
  SetState(LinkState::kOnline);
  sessionStart_.store(true);
}

// ---- Library callbacks ----------------------------------------------------

void MqttLink::connlost(void *context, char * /*cause*/) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (!gate) return;
  printf("MQTT network disconnect, try to reconnecting...\n");
  link->SetState(link->cfg_.autoReconnect ? LinkState::kReconnecting : LinkState::kLost);
}

int MqttLink::messageArrived(void *context, char *topicName, int topicLen, MQTTAsync_message *message) {
  {
    GateScope gate(context);
    MqttLink *link = gate.link();
    if (gate && message) {
      size_t tlen = topicLen > 0 ? static_cast<size_t>(topicLen) : strlen(topicName);
      size_t plen = message->payloadlen > 0 ? static_cast<size_t>(message->payloadlen) : 0;
      if (link->cfg_.debug)
        printf("%.*s  %d  %.*s\n", static_cast<int>(tlen), topicName, message->payloadlen, static_cast<int>(plen),
               static_cast<const char *>(message->payload));
      ApplyInbound(link->cfg_, topicName, tlen, message->payload, plen);
    }
  }
  MQTTAsync_freeMessage(&message);
  MQTTAsync_free(topicName);
  return 1;
}

void MqttLink::delviterComplete(void *context, MQTTAsync_token /*token*/) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (gate && link->cfg_.debug) printf("delviter to broker success\n");
}

void MqttLink::onReconnected(void *context, char * /*cause*/) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (!gate) return;
  printf("MQTT network reconnect success\n");
  link->Connected();
}

void MqttLink::onConnect(void *context, MQTTAsync_successData * /*response*/) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  // Online is entered through onReconnected, which the library calls for
  // every established connection, first ones included (invariant 2).
  if (gate) link->connectAck_.store(true);
}

void MqttLink::onConnect5(void *context, MQTTAsync_successData5 * /*response*/) { onConnect(context, nullptr); }

void MqttLink::onConnectFailure(void *context, MQTTAsync_failureData *response) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (!gate) return;
  if (link->cfg_.debug) printf("connectToIot failed, rc %s\n", response ? ErrorText(response->code) : "none");
  link->SetState(LinkState::kIdle);
  link->connectFailed_.store(true);
}

void MqttLink::onConnectFailure5(void *context, MQTTAsync_failureData5 *response) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (!gate) return;
  fprintf(stderr, "connectToIot failed, rc %s reason code %s\n", response ? ErrorText(response->code) : "none",
          response ? MQTTReasonCode_toString(response->reasonCode) : "none");
  link->SetState(LinkState::kIdle);
  link->connectFailed_.store(true);
}

void MqttLink::onDisconnect(void *context, MQTTAsync_successData * /*response*/) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (gate) link->SetState(LinkState::kIdle);
}

void MqttLink::onDisconnect5(void *context, MQTTAsync_successData5 * /*response*/) { onDisconnect(context, nullptr); }

void MqttLink::onDisconnectFailure(void *context, MQTTAsync_failureData * /*response*/) {
  onDisconnect(context, nullptr);  // the connection is closed either way
}

void MqttLink::onDisconnectFailure5(void *context, MQTTAsync_failureData5 * /*response*/) {
  onDisconnect(context, nullptr);
}

void MqttLink::onPublish(void *context, MQTTAsync_successData * /*response*/) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (gate && link->cfg_.debug) printf("Publish succeeded\n");
}

void MqttLink::onPublish5(void *context, MQTTAsync_successData5 *response) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (gate && link->cfg_.debug)
    printf("Publish succeeded, reason code %s\n", response ? MQTTReasonCode_toString(response->reasonCode) : "none");
}

void MqttLink::onPublishFailure(void *context, MQTTAsync_failureData *response) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (!gate) return;
  link->publishFailures_.fetch_add(1);
  if (link->cfg_.debug) printf("Publish failed, rc %s\n", response ? ErrorText(response->code) : "none");
}

// A rejected publish (e.g. not authorised for that topic) leaves the
// connection state alone, so the other topics keep publishing.
void MqttLink::onPublishFailure5(void *context, MQTTAsync_failureData5 *response) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (!gate) return;
  link->publishFailures_.fetch_add(1);
  if (link->cfg_.debug)
    printf("Publish failed, rc %s reason code %s\n", response ? ErrorText(response->code) : "none",
           response ? MQTTReasonCode_toString(response->reasonCode) : "none");
}

void MqttLink::onSubscribe(void *context, MQTTAsync_successData * /*response*/) {
  GateScope gate(context);
  if (gate && gate.link()->cfg_.debug) printf("subscribe succeeded\n");
}

void MqttLink::onSubscribe5(void *context, MQTTAsync_successData5 * /*response*/) { onSubscribe(context, nullptr); }

void MqttLink::onSubscribeFailure(void *context, MQTTAsync_failureData *response) {
  GateScope gate(context);
  if (gate && gate.link()->cfg_.debug)
    printf("Subscribe failed:%s, rc %s\n", gate.topic() ? gate.topic()->name.c_str() : "?", response ? ErrorText(response->code) : "none");
}

void MqttLink::onSubscribeFailure5(void *context, MQTTAsync_failureData5 *response) {
  GateScope gate(context);
  if (gate && gate.link()->cfg_.debug)
    printf("Subscribe failed:%s, rc %s reason code %s\n", gate.topic() ? gate.topic()->name.c_str() : "?",
           response ? ErrorText(response->code) : "none",
           response ? MQTTReasonCode_toString(response->reasonCode) : "none");
}

int MqttLink::onSSLError(const char *str, size_t len, void * /*context*/) {
  fprintf(stderr, "SSL error: %.*s\n", static_cast<int>(len), str ? str : "");
  return 0;
}

// TLS-PSK: the key is hex text, read pair by pair into a local buffer and
// checked against the library's limits before anything is copied out.
unsigned int MqttLink::onPSKAuth(const char * /*hint*/, char *identity, unsigned int maxIdentityLen,
                                 unsigned char *psk, unsigned int maxPskLen, void *context) {
  GateScope gate(context);
  MqttLink *link = gate.link();
  if (!gate) return 0;
  const TlsSettings &tls = link->cfg_.tls;
  if (tls.pskKey.empty() || tls.pskIdentity.empty()) return 0;
  const std::string &hex = tls.pskKey;
  if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    fprintf(stderr, "PSK key is not hex text\n");
    return 0;
  }
  size_t keyLen = hex.size() / 2;
  if (keyLen > maxPskLen) {
    fprintf(stderr, "PSK too long\n");
    return 0;
  }
  if (tls.pskIdentity.size() + 1 > maxIdentityLen) {
    fprintf(stderr, "Identity too long\n");
    return 0;
  }
  for (size_t i = 0; i < keyLen; ++i) sscanf(hex.c_str() + 2 * i, "%2hhx", &psk[i]);
  memcpy(identity, tls.pskIdentity.c_str(), tls.pskIdentity.size() + 1);
  return static_cast<unsigned int>(keyLen);
}

}  // namespace mqtt
}  // namespace panel
