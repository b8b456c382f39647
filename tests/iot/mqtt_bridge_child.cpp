// A bridge in a process of its own, so a test can kill it without a
// goodbye and watch the broker deliver the last will.
// Usage: mqtt_bridge_child <panel root>
#include <unistd.h>

#include <cstdio>

#include "runtime/iot/mqtt_bridge.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  PanelSetRoot(argv[1]);
  if (InitLocalModbus() != 0 || InitMqttClient() != 0) return 1;
  printf("running\n");
  fflush(stdout);
  for (;;) pause();
}
