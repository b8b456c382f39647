// Shared pieces of the MQTT bridge tests: definition files written from
// small records, a mosquitto broker per test on a free loopback port, and
// mosquitto_sub / mosquitto_pub as the independent client.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mqtttest {

// ---- Definition files -------------------------------------------------------

struct ItemDef {
  int type = 2;           // 0 object, 1 array, 2 value
  int vtype = 1;          // 0 text, else number
  int stype = 1;          // 0 constant, 1 register, 2 time
  std::string addr;       // address text
  std::string name;
  std::string value;
  std::string path;
  int depth = 1;
};

struct TopicDef {
  std::string topic;
  std::string name;       // system topics only
  int enable = 1;
  int qos = 0;
  int retain = 0;
  int sendingMode = 0;
  std::string trigaddr;
  int follow = 0;
  int condition = 0;
  int interval = 0;
  int format = 0;
  int dwrapper = 0;
  int timestamp = 0;
  std::vector<ItemDef> items;
};

struct BridgeDef {
  int enable = 1;
  int cleanSession = 1;
  std::string statusAddr;
  std::string ctrlAddr;
  int protocol = 4;
  std::string clientId = "panel-test";
  int authEnable = 0;
  std::string username;
  std::string password;
  std::string host = "127.0.0.1";
  int port = 1883;
  int keepAliveTime = 5;
  int connectTime = 5;
  int autoReconnect = 1;
  int maxCacheNum = 100;
  std::string extraServerAttrs;  // e.g. trustStore="..."
  std::vector<TopicDef> sys;
  std::vector<TopicDef> subscribe;
  std::vector<TopicDef> publish;
};

std::string ToXml(const BridgeDef &def);

// Address text of a local register (type, offset) and of one of its bits.
std::string Addr(unsigned type, unsigned offset);
std::string BitAddr(unsigned type, unsigned offset, int bit);
uint32_t PackedAddr(unsigned type, unsigned offset);

// ---- Processes --------------------------------------------------------------

// Runs a program without a shell and waits; the exit status or -1.
int RunProgram(const std::vector<std::string> &argv, const std::string &errPath = "");
// Starts a program with stdout on a pipe (fd returned through outFd, -1 for
// none) and stderr into errPath ("" keeps it). Returns the pid or -1.
pid_t SpawnProgram(const std::vector<std::string> &argv, int *outFd, const std::string &errPath = "",
                   const std::vector<std::string> &extraEnv = {});
void StopProgram(pid_t &pid, int signal);

int FreeLoopbackPort();
bool WaitForPort(int port, int timeoutMs);
std::string HexOf(const std::string &bytes);
std::string FromHex(const std::string &hex);

// ---- Broker -----------------------------------------------------------------

struct BrokerOptions {
  bool anonymous = true;
  std::string user;          // password-file entry when set
  std::string password;
  std::string acl;           // ACL file text when set
  bool tls = false;          // adds a TLS listener (certificates made with openssl)
  std::string pskIdentity;   // with tls: the TLS listener uses this pre-shared key
  std::string pskKey;        // hex
};

class Broker {
 public:
  Broker(const std::string &dir, BrokerOptions options);
  ~Broker();
  Broker(const Broker &) = delete;
  Broker &operator=(const Broker &) = delete;

  bool Start();  // same ports on every start
  // First start: when another process took the chosen port between choosing
  // and binding, choose again (up to attempts times).
  bool StartFresh(int attempts = 3);
  bool StartOn(int port);  // plain listener on a port chosen before
  void Signal(int signal);
  void Stop();
  int port() const { return port_; }        // plain listener
  int tlsPort() const { return tlsPort_; }  // TLS listener (tls option)
  std::string caFile() const { return dir_ + "/ca.pem"; }
  std::string log() const;

 private:
  std::string dir_;
  BrokerOptions options_;
  int port_ = 0;
  int tlsPort_ = 0;
  pid_t pid_ = -1;
};

// ---- Independent client -----------------------------------------------------

struct Message {
  std::string topic;
  std::string payload;  // raw bytes
  bool retained = false;
};

class Subscriber {
 public:
  // Subscribes to the filters (plus a probe topic) and returns once the
  // subscription is known to be active.
  Subscriber(int port, const std::vector<std::string> &filters, const std::string &user = "",
             const std::string &password = "");
  ~Subscriber();
  Subscriber(const Subscriber &) = delete;
  Subscriber &operator=(const Subscriber &) = delete;

  bool ready() const { return ready_; }
  // Waits for the next message on topic (after those already taken).
  bool Next(const std::string &topic, Message &out, int timeoutMs = 10000);
  // Every message seen so far on topic.
  std::vector<Message> All(const std::string &topic);
  // Position of the first message on topic among all received (-1: none).
  int FirstIndex(const std::string &topic) const;
  // Messages on topic arriving within windowMs from now.
  std::vector<Message> Collect(const std::string &topic, int windowMs);

 private:
  void Pump(int timeoutMs);
  int port_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string partial_;
  std::vector<Message> messages_;
  std::map<std::string, size_t> cursor_;  // next message index per topic
  bool ready_ = false;
};

// mosquitto_pub one message; true when it exited 0.
bool Publish(int port, const std::string &topic, const std::string &payload, int qos = 1,
             const std::string &user = "", const std::string &password = "", const char *version = "mqttv311");

// Polls cond every 20 ms until it holds or timeoutMs passes.
template <typename Cond>
bool WaitFor(Cond cond, int timeoutMs = 10000) {
  for (int waited = 0; waited <= timeoutMs; waited += 20) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return cond();
}

}  // namespace mqtttest
