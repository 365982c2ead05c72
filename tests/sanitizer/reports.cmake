# ACTION=clear empties the report directory REPORTS before the tests; ACTION=check prints every
# report found there after them and fails if there is any.
if(ACTION STREQUAL "clear")
  file(REMOVE_RECURSE "${REPORTS}")
  file(MAKE_DIRECTORY "${REPORTS}")
  return()
endif()

file(GLOB reports "${REPORTS}/*")
list(LENGTH reports count)
if(count EQUAL 0)
  message(STATUS "No sanitizer reports in ${REPORTS}")
  return()
endif()
foreach(report ${reports})
  file(READ "${report}" text)
  message("==== ${report}\n${text}")
endforeach()
message(FATAL_ERROR "${count} sanitizer report(s) in ${REPORTS}")
