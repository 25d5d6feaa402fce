# One libFuzzer target and its CTest test (label fuzz): it runs for a bounded time under ASan
# and UBSan and fails on a crash, a sanitizer report, a broken property or an input that takes
# longer than -timeout seconds. New inputs go to a corpus in the build tree; the seeds in the
# source tree are only read. A registry the target opens without one of its own lies in the
# build tree too, never in the user's.
#   revovu_fuzz_target(NAME n SOURCE f.cpp SEEDS dir LIBS lib... [DICT file] [ARGS arg...])
function(revovu_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SOURCE;SEEDS;DICT" "LIBS;ARGS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCE})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_include_directories(${F_NAME} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}
                                               ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${F_NAME})
  file(MAKE_DIRECTORY ${corpus})
  set(options -max_total_time=20 -timeout=5 -rss_limit_mb=2048)
  if(F_DICT)
    list(APPEND options -dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT})
  endif()
  add_test(NAME ${F_NAME}
           COMMAND ${F_NAME} ${options} ${F_ARGS} ${corpus} ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS})
  set(environment UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
                  XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/state-${F_NAME})
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()
