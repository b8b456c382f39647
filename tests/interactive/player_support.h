// Test support for the media player link: a private shared-memory key per
// test process, the fake player process and its log of requests.
#pragma once

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_program.h"

namespace playertest {

// Sets PANEL_MEDIA_SHM_KEY to a key of this process; returns it.
inline key_t UsePrivateKey() {
  const key_t key = static_cast<key_t>(0x5A000000u | (static_cast<unsigned>(getpid()) & 0xFFFFFFu));
  char hex[16];
  snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(key));
  setenv("PANEL_MEDIA_SHM_KEY", hex, 1);
  return key;
}

// Removes the block of key (after everyone detached).
inline void RemoveBlock(key_t key) {
  const int id = shmget(key, 0, 0);
  if (id >= 0) shmctl(id, IPC_RMID, nullptr);
}

// The block as the player sees it (attached here too), or null.
inline volatile unsigned char *PeekBlock(key_t key) {
  const int id = shmget(key, 1048, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void *p = shmat(id, nullptr, 0);
  return p == reinterpret_cast<void *>(-1) ? nullptr : static_cast<volatile unsigned char *>(p);
}

class FakePlayer {
 public:
  explicit FakePlayer(const std::string &log) : log_(log) {
    std::remove(log.c_str());
    const char *dir = getenv("PANEL_BUILD_DIR");
    std::vector<std::string> args =
        paneltest::ChildArgv({std::string(dir ? dir : ".") + "/bin/fake_media_player", log});
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char *> argv;
      for (auto &a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~FakePlayer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Waits (bounded) until the log has n lines, calling pump between looks.
  template <typename Pump>
  std::vector<std::string> WaitFor(size_t n, Pump pump) const {
    for (int i = 0; i < 10000; ++i) {
      pump();
      std::vector<std::string> l = Lines();
      if (l.size() >= n) return l;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Lines();
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
};

}  // namespace playertest
