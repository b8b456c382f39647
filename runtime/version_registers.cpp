// Version registers: the four version bytes of "/etc/emcversion" at 3X 8,222.
#include <cstdio>
#include <string>

#include "runtime/platform/seams.h"
#include "runtime/registers.h"

// Reads a letter and three dash-separated numbers from "/etc/emcversion" below PANEL_ROOT and
// stores them as four bytes at 3X 8,222. Numbers that are not read stay 0, and each keeps only its
// low byte (300 becomes 44). Returns -1 when the file cannot be opened or nothing is read.
int GetEmcVerion(void) {
  std::string path = panel::RootedPath("/etc/emcversion");
  FILE *f = fopen(path.c_str(), "rt");
  if (!f) return -1;
  char letter = 0;
  int a = 0, b = 0, c = 0;
  int got = fscanf(f, "%c%d-%d-%d", &letter, &a, &b, &c);
  fclose(f);
  if (got < 1) return -1;
  unsigned char bytes[4] = {static_cast<unsigned char>(letter), static_cast<unsigned char>(a),
                            static_cast<unsigned char>(b), static_cast<unsigned char>(c)};
  SetLocal3XBufferRegister(8222, bytes, sizeof bytes);
  return 0;
}
