# Cross build for the panel: 32-bit ARMv7 hard-float (Debian armhf) with
# Debian's cross compiler (crossbuild-essential-armhf) against a sysroot of
# unpacked armhf packages. scripts/armhf-test.sh prepares the sysroot and
# passes it as PANEL_ARMHF_SYSROOT; without it the default folder
# build-armhf/sysroot beside this cmake/ folder is used.
#
# Tests run under qemu-arm (user mode) through CMAKE_CROSSCOMPILING_EMULATOR,
# so ctest in the cross tree runs every test program emulated.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

if(NOT PANEL_ARMHF_SYSROOT)
  if(DEFINED ENV{PANEL_ARMHF_SYSROOT})
    set(PANEL_ARMHF_SYSROOT "$ENV{PANEL_ARMHF_SYSROOT}")
  else()
    get_filename_component(PANEL_ARMHF_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-armhf/sysroot" ABSOLUTE)
  endif()
endif()
if(NOT EXISTS "${PANEL_ARMHF_SYSROOT}/usr/include/stdio.h")
  message(FATAL_ERROR "no armhf sysroot at ${PANEL_ARMHF_SYSROOT}: run scripts/armhf-test.sh to prepare it")
endif()
# try_compile projects re-read this file; hand them the same sysroot.
set(ENV{PANEL_ARMHF_SYSROOT} "${PANEL_ARMHF_SYSROOT}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PANEL_ARMHF_SYSROOT)

set(CMAKE_SYSROOT "${PANEL_ARMHF_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${PANEL_ARMHF_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the sysroot's armhf .pc files and prefixes their paths.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR}
  "${PANEL_ARMHF_SYSROOT}/usr/lib/arm-linux-gnueabihf/pkgconfig:${PANEL_ARMHF_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${PANEL_ARMHF_SYSROOT}")

# The sysroot's libraries depend on each other by plain soname. Debian's
# cross gcc links --as-needed by default, unlike the native one: that would
# drop a library that only another library (not the program) calls, and the
# three libraries bind to each other through the program's link.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,--no-as-needed -Wl,-rpath-link,${PANEL_ARMHF_SYSROOT}/usr/lib/arm-linux-gnueabihf")
set(CMAKE_SHARED_LINKER_FLAGS_INIT
  "-Wl,--no-as-needed -Wl,-rpath-link,${PANEL_ARMHF_SYSROOT}/usr/lib/arm-linux-gnueabihf")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${CMAKE_SHARED_LINKER_FLAGS_INIT}")

find_program(PANEL_QEMU_ARM qemu-arm)
if(PANEL_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PANEL_QEMU_ARM};-L;${PANEL_ARMHF_SYSROOT}")
  # Tests that start programs of this build as child processes put the
  # emulator in front (tests/support/child_program.h); qemu-arm reads the
  # sysroot from QEMU_LD_PREFIX.
  set(PANEL_CROSS_TEST_ENV "PANEL_TEST_EMULATOR=${PANEL_QEMU_ARM};QEMU_LD_PREFIX=${PANEL_ARMHF_SYSROOT}")
endif()

# GCC notes every std::vector<long long> that its ABI changed in GCC 7.1 on
# ARM; nothing built here is mixed with code from before that.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
