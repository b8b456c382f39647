// The bridge thread: loads the definition, keeps the broker connection as
// the control register asks, subscribes and announces on every new
// connection, and runs the publish cycle every 200 ms.
//
// Owns the thread and the loaded definition (mqttData). The definition is
// shared: the bridge thread and each exported call hold their own reference,
// so loading or releasing it (initMqttData, releaseMqttData) while the
// bridge runs never frees the definition its connection and callbacks use.
// It never runs
// library callbacks itself and never blocks longer than one bounded
// disconnect; it stops on a flag and is joined, never cancelled.
#include "runtime/iot/mqtt_bridge.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "runtime/iot/mqtt_client.h"
#include "runtime/iot/mqtt_config.h"
#include "runtime/iot/mqtt_inbound.h"
#include "runtime/iot/mqtt_payload.h"
#include "runtime/platform/seams.h"

namespace panel {
namespace mqtt {
namespace {

constexpr const char *kDefinitionFile = "/var/setting/hmi/mqttdef.xml";
constexpr unsigned kDisconnectWaitMs = 3000;   // bound on a requested disconnect
constexpr unsigned kSleepSliceMs = 50;         // stop-flag latency while sleeping
constexpr uint64_t kFirstRetryMs = 3000;       // connect retries while the broker is away
constexpr uint64_t kMaxRetryMs = 60000;

enum ControlCommand : uint32_t { kControlConnect = 1, kControlDisconnect = 2, kControlUnsubscribeBase = 10 };

std::mutex dataMutex;                // guards the pointer mqttData, not what it points to
std::shared_ptr<Config> mqttData;    // the definition the exported calls see
std::atomic<bool> toStop{false};    // asks the bridge thread to end
pthread_t mqtt_thread_id;           // the bridge thread
bool threadRunning = false;         // guarded by threadMutex
std::mutex threadMutex;             // serialises start and stop

// Per-run state of the bridge thread.
class Bridge {
 public:
  Bridge(Config &cfg, MqttLink &link) : cfg_(cfg), link_(link) {}
  void Run();

 private:
  void WriteStatus(int value);
  void WriteControl(int value);
  void Connect(bool requested);
  void DisconnectRequested();
  void HandleControl();
  void StartSession();
  void Announce(SystemTopic which, Announcement text);
  void MirrorStatus();
  void RetryAfterFailure(uint64_t now);
  static int PublishThroughLink(void *ctx, const Topic &topic, const void *payload, int length);

  Config &cfg_;                     // loaded definition
  MqttLink &link_;                  // broker connection
  int lastStatus_ = -1;             // value last written to the status register
  uint64_t retryDelayMs_ = kFirstRetryMs;
  uint64_t nextRetryMs_ = 0;        // 0: no retry pending
};

void Bridge::WriteStatus(int value) {
  lastStatus_ = value;
  if (cfg_.statusAddress) SetRegisterIntValue(cfg_.statusAddress, cfg_.statusBit, static_cast<uint32_t>(value));
}

void Bridge::WriteControl(int value) {
  if (cfg_.controlAddress) SetRegisterIntValue(cfg_.controlAddress, cfg_.controlBit, static_cast<uint32_t>(value));
}

void Bridge::Connect(bool requested) {
  if (requested) {
    for (Topic &topic : cfg_.subscribe) topic.unsubscribed = false;  // a new connect subscribes everything
    retryDelayMs_ = kFirstRetryMs;
  }
  nextRetryMs_ = 0;
  link_.Connect();
}

void Bridge::Announce(SystemTopic which, Announcement text) {
  const Topic &topic = cfg_.sysTopic(which);
  if (!topic.enable || topic.name.empty()) return;
  std::string payload = AnnouncementText(cfg_, text);
  link_.Publish(topic, payload.data(), static_cast<int>(payload.size()));
}

void Bridge::DisconnectRequested() {
  Announce(kSysOffline, Announcement::kOffline);
  link_.Disconnect(kDisconnectWaitMs);
  nextRetryMs_ = 0;
}

// Every new connection, first or automatic: subscribe every topic not
// unsubscribed on request, then announce Online and the topic list.
void Bridge::StartSession() {
  for (const Topic &topic : cfg_.subscribe)
    if (!topic.unsubscribed && !topic.name.empty()) link_.Subscribe(topic);
  Announce(kSysOnline, Announcement::kOnline);
  Announce(kSysTopics, Announcement::kTopics);
  retryDelayMs_ = kFirstRetryMs;
}

void Bridge::HandleControl() {
  if (!cfg_.controlAddress) return;
  uint32_t command = GetRegisterIntValue(cfg_.controlAddress, cfg_.controlBit);
  if (command == kControlConnect) {
    LinkState s = link_.state();
    if (s == LinkState::kIdle || s == LinkState::kLost) Connect(true);
    WriteControl(0);
  } else if (command == kControlDisconnect) {
    if (link_.online()) {
      DisconnectRequested();
      WriteStatus(0);
    }
    WriteControl(0);
  } else if (command >= kControlUnsubscribeBase) {
    uint32_t n = command - kControlUnsubscribeBase;
    if (n < cfg_.subscribe.size() && !cfg_.subscribe[n].name.empty()) {
      Topic &topic = cfg_.subscribe[n];
      topic.unsubscribed = true;  // stays off across automatic reconnects
      link_.Unsubscribe(topic);
    }
    WriteControl(0);
  }
}

void Bridge::MirrorStatus() {
  int status = StatusValue(link_.state());
  if (status != lastStatus_) WriteStatus(status);
}

// With automatic reconnect on, a connect that failed (broker not yet up) is
// retried with the library's back-off, 3 s doubling to 60 s.
void Bridge::RetryAfterFailure(uint64_t now) {
  if (link_.TakeConnectFailure() && cfg_.autoReconnect) {
    nextRetryMs_ = now + retryDelayMs_;
    retryDelayMs_ = std::min(retryDelayMs_ * 2, kMaxRetryMs);
  }
  if (nextRetryMs_ != 0 && now >= nextRetryMs_ && link_.state() == LinkState::kIdle) Connect(false);
}

int Bridge::PublishThroughLink(void *ctx, const Topic &topic, const void *payload, int length) {
  return static_cast<MqttLink *>(ctx)->Publish(topic, payload, length);
}

void Bridge::Run() {
  WriteStatus(0);
  Connect(true);
  WriteControl(0);
  uint64_t lastCycle = PanelMonotonicMs();
  while (!toStop.load()) {
    uint64_t start = PanelMonotonicMs();
    HandleControl();
    if (link_.TakeConnectAck()) WriteControl(0);
    if (link_.TakeSessionStart()) StartSession();
    MirrorStatus();
    // Periodic topics count only time spent connected.
    if (link_.online()) RunPublishCycle(cfg_, static_cast<int>(start - lastCycle), PublishThroughLink, &link_);
    lastCycle = start;
    RetryAfterFailure(start);
    uint64_t used = PanelMonotonicMs() - start;
    for (uint64_t slept = used; slept < kCycleMs && !toStop.load(); slept += kSleepSliceMs)
      PanelSleepMs(static_cast<unsigned>(std::min<uint64_t>(kSleepSliceMs, kCycleMs - slept)));
  }
  if (link_.online()) DisconnectRequested();
}

std::shared_ptr<Config> CurrentData() {
  std::lock_guard<std::mutex> lock(dataMutex);
  return mqttData;
}

std::shared_ptr<Config> LoadData() {
  std::shared_ptr<Config> loaded = LoadConfig(panel::RootedPath(kDefinitionFile));
  std::lock_guard<std::mutex> lock(dataMutex);
  mqttData = loaded;
  return loaded;
}

void *mqttwork_thread(void *) {
  const std::shared_ptr<Config> cfg = LoadData();  // alive until the link is closed
  if (cfg && cfg->enable) {
    MqttLink link(*cfg);
    if (link.Create() == 0) {
      Bridge bridge(*cfg, link);
      bridge.Run();
    }
    link.Close();  // no callback runs past this point
  }
  std::lock_guard<std::mutex> lock(dataMutex);
  if (mqttData == cfg) mqttData.reset();  // unless somebody loaded another since
  return nullptr;
}

int PublishToHook(void *ctx, const Topic &topic, const void *payload, int length) {
  auto *hook = static_cast<std::pair<MqttPublishHook, void *> *>(ctx);
  return hook->first ? hook->first(hook->second, topic.name.c_str(), topic.qos, topic.retain ? 1 : 0, payload, length)
                     : 0;
}

}  // namespace
}  // namespace mqtt
}  // namespace panel

using namespace panel::mqtt;

PANEL_EXTERN_C PANEL_API int initMqttData(void) { return LoadData() ? 0 : -1; }

PANEL_EXTERN_C PANEL_API void releaseMqttData(void) {
  std::lock_guard<std::mutex> lock(dataMutex);
  mqttData.reset();
}

PANEL_EXTERN_C PANEL_API int hmiMqttPeriodLoopTo(MqttPublishHook hook, void *ctx, int elapsedMs) {
  const std::shared_ptr<Config> cfg = CurrentData();
  if (!cfg) return -1;
  std::pair<MqttPublishHook, void *> target(hook, ctx);
  return RunPublishCycle(*cfg, elapsedMs, PublishToHook, &target);
}

PANEL_EXTERN_C PANEL_API int MqttApplyMessage(const char *topic, const void *payload, int length) {
  const std::shared_ptr<Config> cfg = CurrentData();
  if (!cfg || !topic || length < 0) return -1;
  return ApplyInbound(*cfg, topic, strlen(topic), payload, static_cast<size_t>(length));
}

PANEL_EXTERN_C PANEL_API int InitMqttClient(void) {
  std::lock_guard<std::mutex> lock(threadMutex);
  if (threadRunning) return -1;
  toStop.store(false);
  int priority = sched_get_priority_max(SCHED_FIFO) - 7;
  if (PanelStartThread(&mqtt_thread_id, "mqttwork", priority, mqttwork_thread, nullptr) != 0) {
    perror("mqttwork_thread create error!\n");
    return -1;
  }
  threadRunning = true;
  return 0;
}

PANEL_EXTERN_C PANEL_API int DestoryMqttClient(void) {
  std::lock_guard<std::mutex> lock(threadMutex);
  if (!threadRunning) return 0;
  toStop.store(true);
  pthread_join(mqtt_thread_id, nullptr);
  threadRunning = false;
  return 0;
}
