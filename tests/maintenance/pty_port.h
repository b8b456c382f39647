// A pseudo-terminal standing in for one of the panel's serial ports: the
// slave appears under the test root as the port's device name (a symbolic
// link), the test reads and writes the master side.
#pragma once

#include <string>

namespace paneltest {

class PtyPort {
 public:
  // devicePath: the panel path, e.g. "/dev/ttyS1"; root: the test root.
  PtyPort(const std::string &root, const std::string &devicePath);
  ~PtyPort();
  PtyPort(const PtyPort &) = delete;
  PtyPort &operator=(const PtyPort &) = delete;

  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int master() const { return master_; }
  // A slave descriptor the test keeps open, so the line never hangs up
  // between the frames of the code under test; also used for tcgetattr.
  int slave() const { return slave_; }
  const std::string &slaveName() const { return slaveName_; }

  // Reads exactly n bytes from the master (gives up after a generous safety
  // bound and returns what arrived).
  std::string Read(size_t n, int safetyMs = 10000);
  // Everything that is readable now, without waiting.
  std::string Drain();
  // Writes bytes into the port, as a device on the line would send them.
  bool Send(const std::string &bytes);
  // Fills the line from the slave side until a write would block; returns
  // how many bytes are now waiting for the master to read.
  size_t FillLine();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  std::string link_;
};

// Frames as space-separated hex ("5A A5 03 ..."), for readable failures.
std::string Hex(const std::string &bytes);

}  // namespace paneltest
