// Thread starter: real-time FIFO scheduling when the system grants it,
// normal scheduling when it refuses (a PC, a container, a non-root user).
#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <cstring>

#include "runtime/platform/seams.h"

PANEL_EXTERN_C PANEL_API int PanelStartThread(pthread_t *thread, const char *name, int rtPriority,
                                              void *(*fn)(void *), void *arg) {
  if (!thread || !fn) return -1;
  if (rtPriority > 0) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    sched_param param{};
    param.sched_priority = rtPriority;
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
    pthread_attr_setschedparam(&attr, &param);
    int rc = pthread_create(thread, &attr, fn, arg);
    pthread_attr_destroy(&attr);
    if (rc == 0) {
      if (name) pthread_setname_np(*thread, name);
      return 0;
    }
    // EPERM (no CAP_SYS_NICE) or EINVAL: fall back to normal scheduling.
  }
  if (pthread_create(thread, nullptr, fn, arg) != 0) {
    fprintf(stderr, "\nError: cannot start thread %s\n", name ? name : "?");
    return -1;
  }
  if (name) {
    char shortName[16];
    snprintf(shortName, sizeof shortName, "%s", name);  // kernel limit: 15 chars
    pthread_setname_np(*thread, shortName);
  }
  return 0;
}
