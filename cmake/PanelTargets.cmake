# Helpers shared by every folder's CMakeLists.

# Adds a subdirectory only once it has a CMakeLists (folders fill up issue by issue).
function(panel_add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Collects the .cpp/.c files of the given folders (non-recursive), so adding a
# source file never needs a CMake edit.
function(panel_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The three deliverables never name each other as needed libraries: they bind
# by plain names at load time inside the host process. Programs and tests link
# this bundle, which lists all three.
function(panel_shared_library target output_name)
  add_library(${target} SHARED ${ARGN})
  # SONAME lib<name>.so.1; the unversioned link is what -l<name> finds.
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name}
    VERSION ${PROJECT_VERSION}.0 SOVERSION 1
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# panel_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [TIMEOUT s])
# Adds a GoogleTest executable as one CTest test. In a ThreadSanitizer tree only
# tests labelled "tsan" are built. A cross toolchain file may add variables for
# every test in PANEL_CROSS_TEST_ENV (the emulator for child programs).
function(panel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(PANEL_SANITIZE STREQUAL "thread" AND NOT "tsan" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE panel_all panel_testsupport GTest::gtest GTest::gmock ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;PANEL_BUILD_DIR=${CMAKE_BINARY_DIR};PANEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};${PANEL_CROSS_TEST_ENV};${T_ENV}")
endfunction()

# panel_add_benchmark(NAME name SOURCES ... [LIBS ...])
function(panel_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE panel_all benchmark::benchmark ${B_LIBS})
endfunction()
