# Debian packages of the install components, made by CPack from the same build
# (`cpack -G DEB` in the build folder; scripts/package.sh wraps it).
#
# Dependencies on Debian's libraries come from dpkg-shlibdeps on the binaries
# themselves, never from a hand list. The three libraries do not name each
# other as needed libraries (they bind by plain names inside the host
# process), so the packages that need them say so here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME panel-hmi)
set(CPACK_PACKAGE_VENDOR "Panel HMI developers")
set(CPACK_PACKAGE_CONTACT "Panel HMI developers <panel-hmi@example.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
# Each package's description starts with its own summary line (no shared one).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY IGNORE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
if(TARGET panelsim)
  list(APPEND CPACK_COMPONENTS_ALL simulator)
endif()
if(TARGET VekoTest)
  list(APPEND CPACK_COMPONENTS_ALL factorytest)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The libraries of the runtime package, for dpkg-shlibdeps on the programs
# that link them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  # The panel packages: dpkg-shlibdeps finds the armhf libraries in the
  # sysroot, and their packages in the dpkg database that
  # scripts/armhf-dpkg-admindir.sh makes for it (DPKG_ADMINDIR, DEB_HOST_ARCH=armhf).
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
    ${CMAKE_SYSROOT}/usr/lib)
endif()

set(_panel_version_dep "(= ${CPACK_PACKAGE_VERSION})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libpanel-hmi1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Industrial touch-panel HMI runtime libraries
libfenestra-1.0 (window system on SDL 1.2), libpanelcore (registers, project
files, bus plug-ins, Modbus TCP, alarms, sampling, MQTT) and libpanelwidgets
(HMI widget classes bound to registers).")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
# dpkg runs ldconfig once through its trigger after all packages are unpacked.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpanel-hmi-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE_INDEPENDENT OFF)
set(CPACK_DEBIAN_DEV_DESCRIPTION "Industrial touch-panel HMI runtime - development files
Headers and pkg-config files (fenestra-1.0, panelcore, panelwidgets) for host
programs, bus-device plug-ins and widgets.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "libpanel-hmi1 ${_panel_version_dep}, libsdl1.2-dev, libsdl-ttf2.0-dev, libxml2-dev, libsqlite3-dev")

set(CPACK_DEBIAN_SIMULATOR_PACKAGE_NAME panelsim)
set(CPACK_DEBIAN_SIMULATOR_DESCRIPTION "Industrial touch-panel HMI simulator
Runs a panel project folder on a PC: pages, widgets, Modbus TCP and MQTT,
headless or in a window, with screenshots, scripted sessions and a project
check. Comes with a demo project.")
# The fonts panelsim lays out under its root (shlibdeps cannot see them).
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_DEPENDS
  "libpanel-hmi1 ${_panel_version_dep}, fonts-dejavu-core, fonts-wqy-microhei")

set(CPACK_DEBIAN_FACTORYTEST_PACKAGE_NAME vekotest)
set(CPACK_DEBIAN_FACTORYTEST_DESCRIPTION "Industrial touch-panel factory test tool
VekoTest: hardware and communication test pages and the production-line
test of the panel, a Qt 5 program.")

# Each package carries its copyright file and changelog, as Debian asks.
foreach(comp IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${comp} COMP)
  set(_pkg ${CPACK_DEBIAN_${COMP}_PACKAGE_NAME})
  set(_docdir ${CMAKE_BINARY_DIR}/debian-doc/${_pkg})
  file(MAKE_DIRECTORY ${_docdir})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${_docdir}/copyright COPYONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${_docdir}/changelog @ONLY)
  # gzip -n: no time stamp, so the same build gives the same package
  execute_process(COMMAND gzip -n -9 -f -k ${_docdir}/changelog)
  install(FILES ${_docdir}/copyright ${_docdir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_pkg} COMPONENT ${comp})
endforeach()

include(CPack)
