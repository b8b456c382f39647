// Broker, client and definition-file helpers of the MQTT bridge tests.
#include "tests/iot/mqtt_test_util.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

extern char **environ;

namespace mqtttest {

// ---- Definition files -------------------------------------------------------

namespace {

// Builds one attribute with a leading space, so calls chain straight after an element name; double
// quote, ampersand and less-than are escaped, so a"b is written as a&quot;b inside the quotes.
std::string Attr(const char *name, const std::string &value) {
  std::string out = " ";
  out += name;
  out += "=\"";
  for (char c : value) {
    if (c == '"')
      out += "&quot;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out + "\"";
}
std::string Attr(const char *name, int value) { return Attr(name, std::to_string(value)); }

// Writes one topic, with its items nested in an items element whose num is the item count. Name
// and trigaddr are written only when non-empty, while every numeric field is always written.
void TopicXml(std::ostringstream &out, const TopicDef &t) {
  out << "<topic" << Attr("topic", t.topic);
  if (!t.name.empty()) out << Attr("name", t.name);
  out << Attr("enable", t.enable) << Attr("qos", t.qos) << Attr("retain", t.retain)
      << Attr("sendingMode", t.sendingMode) << Attr("follow", t.follow) << Attr("condition", t.condition)
      << Attr("interval", t.interval) << Attr("format", t.format) << Attr("dwrapper", t.dwrapper)
      << Attr("timestamp", t.timestamp);
  if (!t.trigaddr.empty()) out << Attr("trigaddr", t.trigaddr);
  out << "><items" << Attr("num", static_cast<int>(t.items.size())) << ">";
  for (const ItemDef &i : t.items) {
    out << "<item" << Attr("type", i.type) << Attr("vtype", i.vtype) << Attr("stype", i.stype)
        << Attr("name", i.name) << Attr("depth", i.depth);
    // Empty addr, value or path leaves the attribute out instead of writing an empty one.
    if (!i.addr.empty()) out << Attr("addr", i.addr);
    if (!i.value.empty()) out << Attr("value", i.value);
    if (!i.path.empty()) out << Attr("path", i.path);
    out << "/>";
  }
  out << "</items></topic>\n";
}

void ListXml(std::ostringstream &out, const char *element, const std::vector<TopicDef> &topics) {
  out << "<" << element << Attr("num", static_cast<int>(topics.size())) << ">\n";
  for (const TopicDef &t : topics) TopicXml(out, t);
  out << "</" << element << ">\n";
}

}  // namespace

std::string ToXml(const BridgeDef &d) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<mqtt" << Attr("enable", d.enable)
      << Attr("cleanSession", d.cleanSession) << ">\n<server" << Attr("protocol", d.protocol)
      << Attr("clientId", d.clientId) << Attr("authEnable", d.authEnable) << Attr("username", d.username)
      << Attr("password", d.password) << Attr("useDomain", 1) << Attr("domain", d.host)
      << Attr("ip", "0.0.0.0") << Attr("port", d.port) << Attr("keepAliveTime", d.keepAliveTime)
      << Attr("connectTime", d.connectTime) << Attr("autoReconnect", d.autoReconnect)
      << Attr("maxCacheNum", d.maxCacheNum);
  if (!d.statusAddr.empty()) out << Attr("statusAddr", d.statusAddr);
  if (!d.ctrlAddr.empty()) out << Attr("ctrlAddr", d.ctrlAddr);
  // extraServerAttrs is inserted as raw text without escaping, so it must hold whole, already
  // quoted attributes; when it is empty, only a space is added.
  out << " " << d.extraServerAttrs << ">\n<sysTopic>\n";
  for (const TopicDef &t : d.sys) TopicXml(out, t);
  out << "</sysTopic>\n</server>\n";
  ListXml(out, "subscribe", d.subscribe);
  ListXml(out, "publish", d.publish);
  out << "</mqtt>\n</root>\n";
  return out.str();
}

// The low 8 bits of type go into bits 16 to 23 and the low 16 bits of offset below them; type 4,
// offset 100 gives 0x40064.
uint32_t PackedAddr(unsigned type, unsigned offset) { return ((type & 0xFFu) << 16) | (offset & 0xFFFFu); }

// The text is x followed by uppercase hex without leading zeros, e.g. x40064 for type 4, offset
// 100.
std::string Addr(unsigned type, unsigned offset) {
  char text[32];
  snprintf(text, sizeof text, "x%X", PackedAddr(type, offset));
  return text;
}

// The bit number follows a dot, e.g. x40064.3.
std::string BitAddr(unsigned type, unsigned offset, int bit) { return Addr(type, offset) + "." + std::to_string(bit); }

// ---- Processes --------------------------------------------------------------

pid_t SpawnProgram(const std::vector<std::string> &argv, int *outFd, const std::string &errPath,
                   const std::vector<std::string> &extraEnv) {
  // The pointers borrow argv's strings, so argv must outlive the spawn; posix_spawn needs the
  // terminating null.
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  // The child gets this process's environment with extraEnv appended after it.
  for (char **e = environ; *e; ++e) envStore.emplace_back(*e);
  for (const std::string &e : extraEnv) envStore.push_back(e);
  std::vector<char *> env;
  for (std::string &e : envStore) env.push_back(const_cast<char *>(e.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  // With outFd, the child's stdout is the pipe's write end; dup2 gives the child a copy without
  // close-on-exec, while both original ends close on exec. Without outFd, stdout goes to
  // /dev/null.
  if (outFd) {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // stderr is appended to errPath, created with mode 0644 if absent.
  if (!errPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  // posix_spawn does no path search, so args[0] must be the program's full path.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (outFd) {
    // The parent drops its write end so reads see end of file once the child exits.
    close(pipeFds[1]);
    if (rc != 0) {
      close(pipeFds[0]);
      return -1;
    }
    // A non-blocking read end lets Pump drain what is there and stop when the pipe is empty.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    *outFd = pipeFds[0];
  }
  return rc == 0 ? pid : -1;
}

// Returns the exit code, or -1 if spawning or waiting fails or the child ended by a signal.
int RunProgram(const std::vector<std::string> &argv, const std::string &errPath) {
  pid_t pid = SpawnProgram(argv, nullptr, errPath);
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reaps the child and resets pid to -1, so a second call, such as the destructor after an explicit
// Stop, does nothing.
void StopProgram(pid_t &pid, int signal) {
  if (pid <= 0) return;
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

// Binding port 0 lets the kernel pick a free loopback port, read back with getsockname; -1 if bind
// fails. The socket is closed before returning, so the port can be taken before the caller binds
// it.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

// Each poll opens a new socket and tries a TCP connect, which succeeds once something listens on
// the port.
bool WaitForPort(int port, int timeoutMs) {
  return WaitFor(
      [port] {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
      },
      timeoutMs);
}

// Two lowercase digits per byte, high nibble first: bytes 0x0a 0xff give 0aff.
std::string HexOf(const std::string &bytes) {
  static const char *digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Takes two digits at a time; a trailing odd digit is dropped.
std::string FromHex(const std::string &hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// ---- Broker -----------------------------------------------------------------

Broker::Broker(const std::string &dir, BrokerOptions options) : dir_(dir), options_(std::move(options)) {
  // An existing directory is reused. Ports are chosen here and kept across Start calls.
  mkdir(dir_.c_str(), 0755);
  port_ = FreeLoopbackPort();
  if (options_.tls) tlsPort_ = FreeLoopbackPort();
}

Broker::~Broker() { Stop(); }

bool Broker::Start() {
  std::ofstream conf(dir_ + "/mosquitto.conf");
  conf << "per_listener_settings false\npersistence false\nlog_dest stderr\nlog_type all\n";
  // Run as whoever runs the test so the broker can read the files made here.
  if (const passwd *me = getpwuid(getuid())) conf << "user " << me->pw_name << "\n";
  conf << "allow_anonymous " << (options_.anonymous ? "true" : "false") << "\n";
  if (!options_.user.empty()) {
    std::string file = dir_ + "/passwd";
    // Removing the old file makes -c create it with only this user.
    unlink(file.c_str());
    if (RunProgram({"/usr/bin/mosquitto_passwd", "-b", "-c", file, options_.user, options_.password}) != 0)
      return false;
    chmod(file.c_str(), 0600);
    conf << "password_file " << file << "\n";
  }
  if (!options_.acl.empty()) {
    std::ofstream(dir_ + "/acl") << options_.acl;
    chmod((dir_ + "/acl").c_str(), 0600);
    conf << "acl_file " << dir_ << "/acl\n";
  }
  conf << "listener " << port_ << " 127.0.0.1\n";
  // With a PSK identity, the TLS listener uses the identity:key file. Otherwise a self-signed
  // certificate, generated only while ca.pem is missing, serves as CA and server certificate, with
  // key.pem as the key.
  if (options_.tls && !options_.pskIdentity.empty()) {
    std::ofstream(dir_ + "/psk") << options_.pskIdentity << ":" << options_.pskKey << "\n";
    conf << "listener " << tlsPort_ << " 127.0.0.1\npsk_hint panel\npsk_file " << dir_ << "/psk\n";
  } else if (options_.tls) {
    struct stat st;
    if (stat(caFile().c_str(), &st) != 0 &&
        RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-keyout", dir_ + "/key.pem", "-out", caFile()},
                   dir_ + "/openssl.log") != 0)
      return false;
    conf << "listener " << tlsPort_ << " 127.0.0.1\ncafile " << caFile() << "\ncertfile " << caFile()
         << "\nkeyfile " << dir_ << "/key.pem\n";
  }
  // Closing flushes the config before the broker reads it.
  conf.close();
  pid_ = SpawnProgram({"/usr/sbin/mosquitto", "-c", dir_ + "/mosquitto.conf"}, nullptr, dir_ + "/mosquitto.log");
  if (pid_ < 0) return false;
  // Succeeds only once every listener accepts a connection, waiting up to 5 seconds per port.
  return WaitForPort(port_, 5000) && (!options_.tls || WaitForPort(tlsPort_, 5000));
}

// Each failed start is followed by a stop and new ports; zero attempts returns false at once.
bool Broker::StartFresh(int attempts) {
  for (int i = 0; i < attempts; ++i) {
    if (Start()) return true;
    Stop();
    port_ = FreeLoopbackPort();
    if (options_.tls) tlsPort_ = FreeLoopbackPort();
  }
  return false;
}

void Broker::Stop() { StopProgram(pid_, SIGTERM); }

bool Broker::StartOn(int port) {
  port_ = port;
  return Start();
}

void Broker::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::string Broker::log() const {
  std::ifstream in(dir_ + "/mosquitto.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- Independent client -----------------------------------------------------

namespace {
// Each Subscriber also subscribes to this topic and publishes on it until its own message returns,
// which shows the subscription is active.
const char *kProbeTopic = "probe/ready";

std::vector<std::string> ClientArgs(const char *program, int port, const std::string &user,
                                    const std::string &password) {
  std::vector<std::string> args = {program, "-h", "127.0.0.1", "-p", std::to_string(port)};
  if (!user.empty()) {
    args.insert(args.end(), {"-u", user, "-P", password});
  }
  return args;
}
}  // namespace

Subscriber::Subscriber(int port, const std::vector<std::string> &filters, const std::string &user,
                       const std::string &password)
    : port_(port) {
  std::vector<std::string> args = ClientArgs("/usr/bin/mosquitto_sub", port, user, password);
  for (const std::string &f : filters) args.insert(args.end(), {"-t", f});
  // Each output line holds topic, hex payload and retained flag, separated by spaces.
  args.insert(args.end(), {"-t", kProbeTopic, "-q", "1", "-F", "%t %x %r"});
  pid_ = SpawnProgram(args, &fd_);
  if (pid_ < 0) return;
  // Runs up to 50 rounds of publish plus 100 ms of pumping, about five seconds; ready_ stays false
  // if the probe never arrives. Probe messages stay in messages_.
  for (int attempt = 0; attempt < 50 && !ready_; ++attempt) {
    Publish(port, kProbeTopic, "1", 0, user, password);
    Pump(100);
    ready_ = !All(kProbeTopic).empty();
  }
}

Subscriber::~Subscriber() {
  StopProgram(pid_, SIGTERM);
  if (fd_ >= 0) close(fd_);
}

// Waits up to timeoutMs for output, reads until the pipe is empty or closed, then parses complete
// lines; an unfinished line waits in partial_.
void Subscriber::Pump(int timeoutMs) {
  if (fd_ < 0) return;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd_, buf, sizeof buf)) > 0) partial_.append(buf, static_cast<size_t>(n));
  size_t nl;
  while ((nl = partial_.find('\n')) != std::string::npos) {
    std::string line = partial_.substr(0, nl);
    partial_.erase(0, nl + 1);
    // Splits at the last two spaces, since topics may contain spaces but hex and the flag cannot:
    // "a b 41 1" gives topic "a b", payload "A", retained true. Lines with fewer spaces are
    // skipped.
    size_t r = line.rfind(' ');
    if (r == std::string::npos) continue;
    size_t h = line.rfind(' ', r - 1);
    if (h == std::string::npos) continue;
    Message m;
    m.topic = line.substr(0, h);
    m.payload = FromHex(line.substr(h + 1, r - h - 1));
    m.retained = line.substr(r + 1) == "1";
    messages_.push_back(m);
  }
}

// Copies only; the Next cursor is unchanged.
std::vector<Message> Subscriber::All(const std::string &topic) {
  std::vector<Message> out;
  for (const Message &m : messages_)
    if (m.topic == topic) out.push_back(m);
  return out;
}

int Subscriber::FirstIndex(const std::string &topic) const {
  for (size_t i = 0; i < messages_.size(); ++i)
    if (messages_[i].topic == topic) return static_cast<int>(i);
  return -1;
}

// The cursor counts messages already taken on this topic and starts at 0. Time is counted in 50 ms
// pump steps, not measured, and a zero timeout checks once.
bool Subscriber::Next(const std::string &topic, Message &out, int timeoutMs) {
  size_t &cursor = cursor_[topic];
  for (int waited = 0;; waited += 50) {
    size_t seen = 0;
    for (const Message &m : messages_) {
      if (m.topic != topic) continue;
      if (seen++ == cursor) {
        out = m;
        ++cursor;
        return true;
      }
    }
    if (waited >= timeoutMs) return false;
    Pump(50);
  }
}

// Uses Next, so collected messages advance the same cursor; it runs until the deadline, not just
// to the first message.
std::vector<Message> Subscriber::Collect(const std::string &topic, int windowMs) {
  std::vector<Message> out;
  Message m;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(windowMs);
  while (std::chrono::steady_clock::now() < end) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (Next(topic, m, std::max(left, 0))) out.push_back(m);
  }
  return out;
}

bool Publish(int port, const std::string &topic, const std::string &payload, int qos, const std::string &user,
             const std::string &password, const char *version) {
  std::vector<std::string> args = ClientArgs("/usr/bin/mosquitto_pub", port, user, password);
  args.insert(args.end(), {"-V", version, "-q", std::to_string(qos), "-t", topic});
  // An empty payload is sent with -n, as a zero-length message.
  if (payload.empty()) {
    args.push_back("-n");
    return RunProgram(args) == 0;
  }
  // A payload containing a NUL byte cannot be passed as an argument, so it goes through a
  // temporary file that is removed after the run.
  if (payload.find('\0') != std::string::npos) {
    // Binary payloads travel through a file.
    char path[] = "/tmp/mqttpayloadXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return false;
    bool ok = write(fd, payload.data(), payload.size()) == static_cast<ssize_t>(payload.size());
    close(fd);
    args.insert(args.end(), {"-f", path});
    ok = ok && RunProgram(args) == 0;
    unlink(path);
    return ok;
  }
  args.insert(args.end(), {"-m", payload});
  return RunProgram(args) == 0;
}

}  // namespace mqtttest
