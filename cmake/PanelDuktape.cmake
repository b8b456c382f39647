# dep::duktape: the script engine, built here from the source copy that
# Debian's duktape-dev ships (/usr/share/duktape), as one shared library
# (libpanelduktape.so) that the runtime and the host program both link, so a
# script context of the host works with the runtime's script functions.
#
# Why not the packaged library: it is built without an execution-time check,
# and the runtime must stop a script that runs too long. The configuration
# header is Debian's with two options switched on; the check calls
# panel_duk_exec_timeout() (cmake/duktape/duk_exec_timeout.c), which asks
# the hook the runtime installs.
find_file(PANEL_DUKTAPE_C duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)
get_filename_component(_duk_src_dir ${PANEL_DUKTAPE_C} DIRECTORY)
set(_duk_out ${CMAKE_BINARY_DIR}/duktape)

file(READ ${_duk_src_dir}/duk_config.h _duk_config)
set(_duk_hook [=[
#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) panel_duk_exec_timeout((udata))
#if defined(__cplusplus)
extern "C"
#endif
int panel_duk_exec_timeout(void *udata);]=])
string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER\n" "" _duk_config "${_duk_config}")
string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK\n" "${_duk_hook}\n" _duk_config "${_duk_config}")
if(NOT _duk_config MATCHES "panel_duk_exec_timeout")
  message(FATAL_ERROR "duk_config.h of ${_duk_src_dir} has no DUK_USE_EXEC_TIMEOUT_CHECK line to switch on")
endif()
file(WRITE ${_duk_out}/duk_config.h.new "${_duk_config}")
configure_file(${_duk_out}/duk_config.h.new ${_duk_out}/duk_config.h COPYONLY)
# duktape.c includes "duktape.h" beside itself, which includes "duk_config.h":
# all three must sit together.
configure_file(${_duk_src_dir}/duktape.h ${_duk_out}/duktape.h COPYONLY)
configure_file(${PANEL_DUKTAPE_C} ${_duk_out}/duktape.c COPYONLY)

add_library(panelduktape SHARED ${_duk_out}/duktape.c ${CMAKE_CURRENT_LIST_DIR}/duktape/duk_exec_timeout.c)
# Versioned like our own libraries: it ships beside them (libpanelduktape.so.1).
set_target_properties(panelduktape PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
  VERSION ${PROJECT_VERSION}.0 SOVERSION 1)
# Third-party source: its own warnings are not ours to fix.
target_compile_options(panelduktape PRIVATE -w)
target_include_directories(panelduktape BEFORE PUBLIC ${_duk_out})
target_link_libraries(panelduktape PRIVATE m)
add_library(dep::duktape ALIAS panelduktape)
