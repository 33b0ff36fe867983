# libFuzzer targets, built and run in the linux-fuzz preset only (clang with
# AddressSanitizer and UBSan; KD_SANITIZE=fuzz). Elsewhere kd_add_fuzzer does
# nothing, so a module can declare its fuzzers unconditionally.
#
# kd_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>]
#               SEEDS <files or folders...> [DEPENDS <targets...>]
#               [BUDGET_SECONDS n] [RSS_LIMIT_MB n] [MALLOC_LIMIT_MB n]
#               [INPUT_TIMEOUT_SECONDS n])
# One fuzzer executable (defining LLVMFuzzerTestOneInput), run as one ctest
# test for its fixed budget from a fresh corpus seeded with SEEDS (folders
# are taken with their contents). A crash, a sanitizer report, a leak, one
# input running over INPUT_TIMEOUT_SECONDS, a resident size over
# RSS_LIMIT_MB or one allocation over MALLOC_LIMIT_MB fails the test; the
# input that did it is kept in the test's folder. DEPENDS names the targets
# that make generated seeds. The target kd_fuzz_tests builds every fuzzer.
set(KD_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/fuzz-run.sh)
# The recording fixtures as files, in folders bv, xmeye and ps, made by the
# target kd_fuzz_seeds (tests/fixtures).
set(KD_FIXTURE_SEEDS ${PROJECT_BINARY_DIR}/tests/fixtures/seeds)

function(kd_add_fuzzer name)
  if(NOT KD_SANITIZE STREQUAL "fuzz")
    return()
  endif()
  cmake_parse_arguments(F ""
    "BUDGET_SECONDS;RSS_LIMIT_MB;MALLOC_LIMIT_MB;INPUT_TIMEOUT_SECONDS"
    "SOURCES;LIBS;SEEDS;DEPENDS" ${ARGN})
  if(NOT F_SOURCES OR NOT F_SEEDS)
    message(FATAL_ERROR "kd_add_fuzzer(${name}): SOURCES and SEEDS are required")
  endif()
  if(NOT F_BUDGET_SECONDS)
    set(F_BUDGET_SECONDS 20)
  endif()
  if(NOT F_RSS_LIMIT_MB)
    set(F_RSS_LIMIT_MB 2048)
  endif()
  if(NOT F_MALLOC_LIMIT_MB)
    set(F_MALLOC_LIMIT_MB ${F_RSS_LIMIT_MB})
  endif()
  if(NOT F_INPUT_TIMEOUT_SECONDS)
    set(F_INPUT_TIMEOUT_SECONDS 10)
  endif()

  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()

  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.fuzz)
  add_test(NAME ${name}
    COMMAND ${KD_FUZZ_RUNNER} $<TARGET_FILE:${name}> ${workdir}
            ${F_BUDGET_SECONDS} ${F_RSS_LIMIT_MB} ${F_MALLOC_LIMIT_MB} ${F_INPUT_TIMEOUT_SECONDS}
            ${F_SEEDS})
  # Loading the seeds and the final pass over the corpus come on top of the budget.
  math(EXPR timeout "${F_BUDGET_SECONDS} * 3 + 60")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
  set_property(GLOBAL APPEND PROPERTY KD_TESTS_fuzz ${name})
endfunction()
