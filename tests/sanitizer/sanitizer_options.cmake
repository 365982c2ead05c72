# Sanitizer reports from every process a test starts. A test program's own report ends it with a
# failing status, but the mavo processes that end-to-end tests start are often ended by the test
# itself, or their status is not what the test looks at. So in a sanitized build every process of
# a test writes its reports to files named after the test, and a last test (tests/sanitizer) fails
# if there is any.
set(MAVO_SANITIZER_REPORTS ${PROJECT_BINARY_DIR}/sanitizer-reports)
# A report ends a process with this status, which no part of mavo uses.
set(MAVO_SANITIZER_EXIT_STATUS 86)
set(MAVO_LEAK_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)

# Gives every test added so far with add_test in the calling directory the sanitizer options,
# which the programs it starts inherit, and puts it inside the report check. Does nothing in a
# build without sanitizers. (The unit tests, found by gtest_discover_tests, start no other
# process: a report ends them with the sanitizers' default failing status, failing the test.)
function(mavo_sanitizer_options_for_tests)
  if(NOT MAVO_SANITIZE)
    return()
  endif()
  # fast_unwind_on_malloc=0: Motif, Xt and Xlib are built without frame pointers, where the fast
  # unwinder stops, so an allocation's stack would end at the first toolkit frame and not show
  # which of our calls led there.
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    # One file name per test, also for the names of parameterised tests ("*/Suite.Name/*").
    string(MAKE_C_IDENTIFIER "${test}" file)
    set(log ${MAVO_SANITIZER_REPORTS}/${file})
    set(common "exitcode=${MAVO_SANITIZER_EXIT_STATUS}")
    set_tests_properties(${test} PROPERTIES
      FIXTURES_REQUIRED sanitizer_reports
      ENVIRONMENT "ASAN_OPTIONS=log_path=${log}.asan:${common}:detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1;UBSAN_OPTIONS=log_path=${log}.ubsan:${common}:halt_on_error=1:print_stacktrace=1;LSAN_OPTIONS=suppressions=${MAVO_LEAK_SUPPRESSIONS}:print_suppressions=0")
  endforeach()
endfunction()
