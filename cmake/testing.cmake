# GoogleTest for both presets and the kd_add_test helper.
#
# Native builds use Debian's packaged GoogleTest. The Windows build compiles it
# from Debian's sources; its tests run under Wine through the crossing
# emulator, one ctest test per executable, inside one Wine prefix kept in the
# build folder and served by one persistent wineserver (the "wine" fixture).
enable_testing()

# Timeouts catch a hang, never a slow machine. A test's figure (60 s, 120 s
# with the display, or its own) is for an optimised native build on a
# machine loaded several times over, and KD_TEST_TIMEOUT_SCALE multiplies
# every figure for the build's own slowness: 3 under AddressSanitizer, 5
# under ThreadSanitizer, 2 under Wine. Measured here at a load of about 50
# on 8 cores (five busy loops per core beside ctest -j8), the slowest tests
# took about half their scaled figure at most (native kdffmpeg_test 44 s of
# 90, ASan kdffmpeg_test 66 s of 270, TSan converter_test 140 s of 300), and
# on an idle machine none takes a third. A hung unit test still fails within
# a minute natively and five under TSan. Raise the scale for a slower machine:
# cmake --preset <name> -DKD_TEST_TIMEOUT_SCALE=<n>.
if(CMAKE_CROSSCOMPILING)
  set(kd_default_scale 2)
elseif(KD_SANITIZE STREQUAL "thread")
  set(kd_default_scale 5)
elseif(KD_SANITIZE STREQUAL "address")
  set(kd_default_scale 3)
else()
  set(kd_default_scale 1)
endif()
set(KD_TEST_TIMEOUT_SCALE ${kd_default_scale} CACHE STRING
  "Multiplier of every test timeout, for slow builds and machines")
set(KD_TEST_TIMEOUT 60)
set(KD_DISPLAY_TEST_TIMEOUT 120)

# kd_test_timeout(<test> <seconds>): the test's timeout, scaled.
function(kd_test_timeout test seconds)
  math(EXPR scaled "${seconds} * ${KD_TEST_TIMEOUT_SCALE}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${scaled})
endfunction()

if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own list file defines the GTest:: aliases.

  set(KD_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(KD_WINE_ENV "WINEPREFIX=${KD_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  add_test(NAME wine_prefix_start COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-prefix.sh start)
  add_test(NAME wine_prefix_stop COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-prefix.sh stop)
  set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${KD_WINE_ENV}")
  set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${KD_WINE_ENV}")
  kd_test_timeout(wine_prefix_start 90)
  kd_test_timeout(wine_prefix_stop 30)
else()
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
endif()

# kd_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENV <VAR=value...>]
#             [LABELS <sanitize|tsan...>] [USES_DISPLAY] [TIMEOUT <seconds>])
# One test executable, run as one ctest test (under Wine when cross-compiling).
# Label "sanitize" runs it in the ASan+UBSan build, "tsan" in the TSan build;
# the targets kd_sanitize_tests and kd_tsan_tests build just those.
# USES_DISPLAY: the test puts windows on the X display, so such tests take
# turns (one could otherwise cover another's window or take its clicks).
# TIMEOUT: how long the test may take before it counts as hung (see above).
function(kd_add_test name)
  cmake_parse_arguments(T "USES_DISPLAY" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(env ${T_ENV})
  if(CMAKE_CROSSCOMPILING)
    list(APPEND env ${KD_WINE_ENV})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
  if(env)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
  if(T_TIMEOUT)
    set(timeout ${T_TIMEOUT})
  elseif(T_USES_DISPLAY)
    set(timeout ${KD_DISPLAY_TEST_TIMEOUT})
  else()
    set(timeout ${KD_TEST_TIMEOUT})
  endif()
  kd_test_timeout(${name} ${timeout})
  if(T_USES_DISPLAY)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x_display)
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    foreach(label ${T_LABELS})
      set_property(GLOBAL APPEND PROPERTY KD_TESTS_${label} ${name})
    endforeach()
  endif()
endfunction()

# Called once at the end of the top-level list file; kd_fuzz_tests builds the
# fuzzers of cmake/fuzz.cmake.
function(kd_add_label_targets)
  foreach(label sanitize tsan fuzz)
    get_property(tests GLOBAL PROPERTY KD_TESTS_${label})
    add_custom_target(kd_${label}_tests)
    if(tests)
      add_dependencies(kd_${label}_tests ${tests})
    endif()
  endforeach()
endfunction()
