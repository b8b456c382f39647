// Serial lines of the panel (co-processor, maintenance port test): the one
// way they are set up.
#pragma once

#include <termios.h>

namespace panel {

// Raw 8N1 at `speed`, no flow control, reads returning at once. False when
// fd is not a terminal (a plain file in a test root) or cannot be set.
bool ConfigureRawSerialLine(int fd, speed_t speed);

}  // namespace panel
