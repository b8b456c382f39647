// A stand-in for the external media player: serves the shared-memory
// request block (key from PANEL_MEDIA_SHM_KEY) and appends each request it
// takes to a log file as "<channel>|<text>". "play" sets the channel's
// status byte, "stop", "pause" and "close" clear it, "quit" ends it. It
// also ends when its parent is gone or after 60 s.
//
// Usage: fake_media_player <log file>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  const char *env = getenv("PANEL_MEDIA_SHM_KEY");
  const key_t key = static_cast<key_t>(env ? strtoul(env, nullptr, 16) : 0x61307E41u);
  const int id = shmget(key, 1048, IPC_CREAT | 0600);
  if (id < 0) return 3;
  auto *block = static_cast<volatile unsigned char *>(shmat(id, nullptr, 0));
  if (block == reinterpret_cast<void *>(-1)) return 4;
  const pid_t parent = getppid();
  const time_t end = time(nullptr) + 60;
  while (getppid() == parent && time(nullptr) < end) {
    if (block[0] != 'X') {
      usleep(500);
      continue;
    }
    const int channel = block[1];
    char text[1025];
    for (int i = 0; i < 1024; ++i) text[i] = static_cast<char>(block[2 + i]);
    text[1024] = 0;
    FILE *f = fopen(argv[1], "a");
    if (f) {
      fprintf(f, "%d|%s\n", channel, text);
      fclose(f);
    }
    const std::string t = text;
    if (channel <= 10) {
      if (t == "play") block[1026 + 2 * channel] = 1;
      if (t == "stop" || t == "pause" || t == "close") block[1026 + 2 * channel] = 0;
    }
    __sync_synchronize();
    block[0] = 0;
    if (t == "quit") break;
  }
  shmdt(const_cast<unsigned char *>(block));
  return 0;
}
