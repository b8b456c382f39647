// A host program built only from the installed tree (pkg-config): starts the
// runtime the way a panel's host does, reads a register served by a bus
// plug-in and one of the local image, and stops.
//
//   installed_host EXPECTED   exit 0 when device 1, holding register 0 reads EXPECTED
#include <cstdio>
#include <cstdlib>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_screen.h"

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  const unsigned expected = static_cast<unsigned>(strtoul(argv[1], nullptr, 10));
  if (SDL_InitDC() != 0) return fprintf(stderr, "host: SDL_InitDC failed\n"), 1;
  if (PanelcoreInit() != 0) return fprintf(stderr, "host: PanelcoreInit failed\n"), 1;
  if (InitPanelWidgets() != 0) return fprintf(stderr, "host: InitPanelWidgets failed\n"), 1;
  const unsigned fromPlugin = GetRegisterIntValue(HmiMakeAddress(1, 0, 0), -1);
  const HmiAddress local = HmiMakeAddress(HMI_DEVICE_LOCAL, LOCAL_4X_U16, 100);
  SetRegisterIntValue(local, -1, 1234);
  const unsigned fromImage = GetRegisterIntValue(local, -1);
  PanelWidgetsCleanUp();
  PanelcoreCleanUp();
  SDL_UnInitDC();
  printf("host: plug-in register %u, local register %u\n", fromPlugin, fromImage);
  return fromPlugin == expected && fromImage == 1234 ? 0 : 1;
}
