# What the tests of the tree's check scripts (cmake/check_*.cmake) share.
#
# expect_problems(CHECKER TREE EXPECTED [-DNAME=VALUE ...]) runs CHECKER on
# TREE (with the further definitions given) and compares the problems it
# names (its lines "path: ...") with the lines of the file EXPECTED (none
# when EXPECTED is empty or an empty file): the same lines, and success
# exactly when there are none. Where they differ, a line goes to `failures`
# in the caller's scope.
function(expect_problems checker tree expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} ${ARGN} -P "${checker}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(wanted "")
  if(expected)
    file(STRINGS "${expected}" wanted)
  endif()
  string(REPLACE ";" "," lines "${output}")
  string(REPLACE "\n" ";" lines "${lines}")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[^ ]+: ")
      list(APPEND found "${line}")
    endif()
  endforeach()
  list(SORT wanted)
  list(SORT found)
  set(problems "${failures}")
  if(NOT found STREQUAL wanted)
    list(JOIN wanted "\n  " wanted_text)
    list(JOIN found "\n  " found_text)
    list(APPEND problems "${tree}: expected\n  ${wanted_text}\ngot\n  ${found_text}")
  elseif(wanted AND result EQUAL 0)
    list(APPEND problems "${tree}: the check passed")
  elseif(NOT wanted AND NOT result EQUAL 0)
    list(APPEND problems "${tree}: the check failed\n${output}")
  endif()
  set(failures "${problems}" PARENT_SCOPE)
endfunction()
