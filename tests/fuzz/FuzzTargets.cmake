# libFuzzer targets: every reader of outside input, fuzzed under
# AddressSanitizer and UBSan. Built only when the compiler brings libFuzzer
# (clang with its runtime); other compilers build the tree without them.
#
# vemo_add_fuzzer(name SOURCES a.cpp ... [LIBS lib ...] [INCLUDES dir ...]
#                 CORPUS seed-folder [TEST_NAME test] [TEST_SECONDS n])
# The CTest test (named after the target unless TEST_NAME says otherwise)
# runs the target for TEST_SECONDS (3 by default);
# `./run fuzz` runs every registered target as long as it is told.

include(CheckCXXSourceCompiles)

if(NOT DEFINED VEMO_HAVE_LIBFUZZER)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address,undefined")
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
  ]] VEMO_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

set(VEMO_FUZZ_COMPILE_OPTIONS -fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=all -fno-omit-frame-pointer
  # Asserts stay on: the one-based tables check every index with them, so a
  # store beyond a table stops the run instead of landing in the next one.
  -UNDEBUG)
set(VEMO_FUZZ_LINK_OPTIONS -fsanitize=fuzzer,address,undefined)
set(VEMO_FUZZ_LIST ${CMAKE_BINARY_DIR}/tests/fuzz_targets.txt)
set_property(GLOBAL PROPERTY VEMO_FUZZ_TARGETS "")

function(vemo_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;TEST_NAME;TEST_SECONDS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT F_TEST_SECONDS)
    set(F_TEST_SECONDS 3)
  endif()
  if(NOT F_TEST_NAME)
    set(F_TEST_NAME ${name})
  endif()
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${F_INCLUDES})
  target_compile_options(${name} PRIVATE ${VEMO_FUZZ_COMPILE_OPTIONS})
  target_link_options(${name} PRIVATE ${VEMO_FUZZ_LINK_OPTIONS})
  target_link_libraries(${name} PRIVATE vemo_warnings ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  # Inputs the target found interesting stay in the build tree; the seeds in
  # the source tree are only read.
  set(work ${CMAKE_BINARY_DIR}/tests/fuzz_corpus/${name})
  set(artifacts ${CMAKE_BINARY_DIR}/tests/fuzz_artifacts)
  # CTest's short run mutates from a fixed seed, so that a test run is the
  # same from one machine to the next; `./run fuzz` explores from random ones.
  add_test(NAME ${F_TEST_NAME}
    COMMAND sh -c "mkdir -p '${work}' '${artifacts}' && exec '$<TARGET_FILE:${name}>' -seed=1 -max_total_time=${F_TEST_SECONDS} -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix='${artifacts}/${name}-' '${work}' '${F_CORPUS}'")
  math(EXPR limit "${F_TEST_SECONDS} * 4 + 60")
  set_tests_properties(${F_TEST_NAME} PROPERTIES TIMEOUT ${limit} LABELS fuzz)
  set_property(GLOBAL APPEND PROPERTY VEMO_FUZZ_TARGETS
    "${name}\t${CMAKE_BINARY_DIR}/tests/bin/${name}\t${F_CORPUS}\t${work}\t${artifacts}")
endfunction()

# The list `./run fuzz` walks: name, binary, seed corpus, work corpus and
# artifact folder, one target a line.
function(vemo_write_fuzz_list)
  get_property(targets GLOBAL PROPERTY VEMO_FUZZ_TARGETS)
  set(text "")
  foreach(line IN LISTS targets)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${VEMO_FUZZ_LIST} "${text}")
endfunction()
