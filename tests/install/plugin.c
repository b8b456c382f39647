/* A bus-device plug-in built in C from the installed headers alone: every
 * register of its device reads as the number in ANSWER. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/bus_plugin.h"

#define EXPORT __attribute__((visibility("default")))
#define ANSWER 4242

/* The device index is kept here, and its address serves as the handle returned to the runtime. */
static int device;

EXPORT uintptr_t HMIInitDevice(int deviceIndex, const unsigned char *record, RuntimeCallbacks *callbacks) {
  (void)record;
  (void)callbacks;
  device = deviceIndex;
  return (uintptr_t)&device;
}

EXPORT int HMIGetRegisterValue(uintptr_t h, int type, int offset, int count, void *buf, int buflen) {
  (void)h, (void)type, (void)offset;
  int n = 0;
  /* Each register is written as one 16-bit word, stopping at count or when buflen is full. For
     example, count 3 with buflen 5 writes two words and returns 4. */
  for (; n < count && (n + 1) * 2 <= buflen; ++n) {
    uint16_t v = ANSWER;
    memcpy((char *)buf + n * 2, &v, 2);
  }
  return n * 2;
}

EXPORT int HMISetRegisterValue(uintptr_t h, int type, int offset, int count, const void *buf, int buflen) {
  (void)h, (void)type, (void)offset, (void)count, (void)buf;
  /* Writes are discarded but reported as fully accepted by returning buflen. */
  return buflen;
}

EXPORT int HMIAddBlkRegister(uintptr_t h, int type, int offset, int count) { return (void)h, (void)type, (void)offset, (void)count, 0; }
EXPORT int HMIRemoveBlkRegister(uintptr_t h, int type, int offset, int count) { return (void)h, (void)type, (void)offset, (void)count, 0; }
EXPORT int HMIDestoryDevice(uintptr_t h) { return (void)h, 0; }
