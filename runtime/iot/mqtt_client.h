// The bridge's connection to the broker: a thin owner of one Paho
// asynchronous client, its callbacks and the connection state they drive.
#pragma once

#include <MQTTAsync.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/iot/mqtt_config.h"

namespace panel {
namespace mqtt {

enum class LinkState : int {
  kIdle = 0,          // not connected, nothing in progress
  kConnecting,        // connect requested, waiting for the broker
  kOnline,            // connected; publishing allowed
  kReconnecting,      // connection lost, the library retries
  kLost,              // connection lost, nobody retries
  kDisconnecting,     // disconnect requested, waiting for the library
};

// Value of the status register for a state: 0 not connected, 1 connection
// lost (reconnecting), 2 connected.
int StatusValue(LinkState state);

class MqttLink {
 public:
  explicit MqttLink(const Config &cfg);  // cfg outlives the link
  ~MqttLink();
  MqttLink(const MqttLink &) = delete;
  MqttLink &operator=(const MqttLink &) = delete;

  int Create();                 // 0, or -1 when the client cannot be made
  int Connect();                // starts a connect; 0 when the library accepted it
  int Disconnect(unsigned maxWaitMs);  // requested disconnect, bounded wait; 0 or -1
  int Publish(const Topic &topic, const void *payload, int length);
  int Subscribe(const Topic &topic);
  int Unsubscribe(const Topic &topic);
  void Close();                 // no callback runs after this returns

  LinkState state() const { return state_.load(); }
  bool online() const { return state() == LinkState::kOnline; }
  // True once for each connection the library established (first connect
  // and every automatic reconnect): time to subscribe and announce.
  bool TakeSessionStart() { return sessionStart_.exchange(false); }
  // True once after a requested connect was confirmed.
  bool TakeConnectAck() { return connectAck_.exchange(false); }
  // True once after a connect attempt failed.
  bool TakeConnectFailure() { return connectFailed_.exchange(false); }
  int publishFailures() const { return publishFailures_.load(); }

 private:
  class GateScope;

  // Callback context: a token naming the link in a registry rather than its
  // address, so a late callback can never reach a destroyed link. The low
  // 16 bits carry 1 + the subscribe topic's index for subscribe responses.
  void *Context(int subscribeIndex = -1) const {
    return reinterpret_cast<void *>((token_ << 16) | static_cast<uintptr_t>(subscribeIndex + 1));
  }
  bool v5() const { return cfg_.protocol > 4; }
  void SetState(LinkState s) { state_.store(s); }

  // Library callbacks (context: see Context()).
  static void connlost(void *context, char *cause);
  static int messageArrived(void *context, char *topicName, int topicLen, MQTTAsync_message *message);
  static void delviterComplete(void *context, MQTTAsync_token token);
  static void onReconnected(void *context, char *cause);
  static void onConnect(void *context, MQTTAsync_successData *response);
  static void onConnect5(void *context, MQTTAsync_successData5 *response);
  static void onConnectFailure(void *context, MQTTAsync_failureData *response);
  static void onConnectFailure5(void *context, MQTTAsync_failureData5 *response);
  static void onDisconnect(void *context, MQTTAsync_successData *response);
  static void onDisconnect5(void *context, MQTTAsync_successData5 *response);
  static void onDisconnectFailure(void *context, MQTTAsync_failureData *response);
  static void onDisconnectFailure5(void *context, MQTTAsync_failureData5 *response);
  static void onPublish(void *context, MQTTAsync_successData *response);
  static void onPublish5(void *context, MQTTAsync_successData5 *response);
  static void onPublishFailure(void *context, MQTTAsync_failureData *response);
  static void onPublishFailure5(void *context, MQTTAsync_failureData5 *response);
  static void onSubscribe(void *context, MQTTAsync_successData *response);
  static void onSubscribe5(void *context, MQTTAsync_successData5 *response);
  static void onSubscribeFailure(void *context, MQTTAsync_failureData *response);
  static void onSubscribeFailure5(void *context, MQTTAsync_failureData5 *response);
  static int onSSLError(const char *str, size_t len, void *context);
  static unsigned int onPSKAuth(const char *hint, char *identity, unsigned int maxIdentityLen, unsigned char *psk,
                                unsigned int maxPskLen, void *context);

  void Connected();  // shared by onConnect* and onReconnected

  const Config &cfg_;                        // definition (outlives the link)
  MQTTAsync client_ = nullptr;               // library handle, null when none
  uintptr_t token_ = 0;                      // registry key, 0 once closed
  std::atomic<int> inFlight_{0};             // callbacks running on this link
  std::atomic<LinkState> state_{LinkState::kIdle};
  std::atomic<bool> sessionStart_{false};    // connection established, not yet set up
  std::atomic<bool> connectAck_{false};      // requested connect confirmed
  std::atomic<bool> connectFailed_{false};   // connect attempt failed
  std::atomic<int> publishFailures_{0};      // rejected publishes so far
  std::string willText_;                     // last-will payload, alive while connecting
  MQTTAsync_responseOptions pubOpts_;        // shared by every publish
  MQTTProperties pubProps_ = MQTTProperties_initializer;  // MQTT 5 publish properties
};

}  // namespace mqtt
}  // namespace panel
