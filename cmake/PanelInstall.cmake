# What `cmake --install` lays down, in Debian's layout (GNU install dirs,
# multiarch library folder), and the Debian packages CPack makes of it.
#
# Components, one package each:
#   runtime     the three libraries (versioned files and SONAME links), the
#               window system's resources in share/VID_AR
#   dev         public headers under include/panel, the unversioned .so links,
#               pkg-config files
#   simulator   panelsim, its bus plug-ins, the demo project
#   factorytest VekoTest
#
# Headers keep their folder names under include/panel, so a host program
# writes the same #include "runtime/registers.h" as the tree does; the
# pkg-config files add -I${includedir}/panel.
include(GNUInstallDirs)

set(PANEL_INCLUDE_SUBDIR panel)
set(PANEL_DEMO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/panelsim/examples)

# ---- libraries -------------------------------------------------------------
foreach(lib fenestra panelcore panelwidgets)
  install(TARGETS ${lib}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
endforeach()

# The script engine the runtime and the host share (built with its time check),
# with the configured headers a host needs to make its own contexts.
if(TARGET panelduktape)
  install(TARGETS panelduktape
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
  install(FILES ${CMAKE_BINARY_DIR}/duktape/duktape.h ${CMAKE_BINARY_DIR}/duktape/duk_config.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${PANEL_INCLUDE_SUBDIR}/duktape COMPONENT dev)
endif()

# ---- public headers ----------------------------------------------------------
# Every header of a library folder except the ones that say they are internal.
function(panel_install_headers dir)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(FILTER headers EXCLUDE REGEX "(_internal|gb_tables)\\.h$")
  if(headers)
    install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${PANEL_INCLUDE_SUBDIR}/${dir}
      COMPONENT dev)
  endif()
endfunction()
foreach(dir windowing windowing/controls windowing/text runtime runtime/platform runtime/services
            runtime/iot runtime/export widgets widgets/input hostif)
  panel_install_headers(${dir})
endforeach()

# ---- pkg-config --------------------------------------------------------------
# The prefix is found from the .pc file's own place, so a tree installed with
# DESTDIR or moved elsewhere is still usable.
file(RELATIVE_PATH PANEL_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PANEL_PC_TO_PREFIX "${PANEL_PC_TO_PREFIX}")
foreach(pc fenestra-1.0 panelcore panelwidgets)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pkgconfig/${pc}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# ---- simulator -----------------------------------------------------------------
if(TARGET panelsim)
  install(TARGETS panelsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT simulator)
  if(TARGET simdevice)
    install(TARGETS simdevice LIBRARY DESTINATION ${PANEL_PLUGIN_INSTALL_DIR} COMPONENT simulator)
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${PANEL_DEMO_INSTALL_DIR} COMPONENT simulator
    PATTERN "*.py" EXCLUDE)
endif()

# ---- factory test tool -----------------------------------------------------------
if(TARGET VekoTest)
  install(TARGETS VekoTest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT factorytest)
endif()

# ---- Debian packages -------------------------------------------------------------
include(PanelPackage)
