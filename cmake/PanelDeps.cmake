# Imported targets for every third-party library, all from Debian packages
# (scripts/install-deps.sh installs them). Targets are named dep::<name>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(panel_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(dep::${name} ALIAS PkgConfig::${name})
endfunction()

# Libraries without a pkg-config file: header + library by name.
function(panel_plain_lib name header lib)
  find_path(${name}_INCLUDE_DIR ${header} REQUIRED)
  find_library(${name}_LIBRARY ${lib} REQUIRED)
  add_library(dep::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(dep::${name} INTERFACE ${${name}_INCLUDE_DIR})
  target_link_libraries(dep::${name} INTERFACE ${${name}_LIBRARY})
endfunction()

panel_pkg(sdl sdl)
panel_pkg(sdl_ttf SDL_ttf)
panel_pkg(sdl_image SDL_image)
panel_pkg(tslib tslib)
panel_pkg(libxml2 libxml-2.0)
panel_pkg(sqlite3 sqlite3)
panel_pkg(modbus libmodbus)
panel_pkg(cjson libcjson)
include(PanelDuktape)
panel_plain_lib(paho MQTTAsync.h paho-mqtt3as)
panel_plain_lib(hpdf hpdf.h hpdf)
panel_plain_lib(xlsxwriter xlsxwriter.h xlsxwriter)
panel_plain_lib(zint zint.h zint)
# giflib: the independent GIF decoder of the tests and benchmarks only.
panel_plain_lib(gif gif_lib.h gif)
# zxing-cpp: the Aztec decoder of the tests only. Optional: the armhf
# sysroot leaves it out, and the tests that need it are then not built.
pkg_check_modules(zxing QUIET IMPORTED_TARGET GLOBAL zxing)
if(zxing_FOUND)
  add_library(dep::zxing ALIAS PkgConfig::zxing)
else()
  message(STATUS "zxing-cpp not found: the Aztec decoding test is left out")
endif()

find_package(GTest REQUIRED)
if(PANEL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
