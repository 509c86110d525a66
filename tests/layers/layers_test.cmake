# The layer check (cmake/check_layers.cmake) against small trees whose wrong
# includes are known, then against the whole tree.
#
#   cmake -DROOT=<top of the tree> -P layers_test.cmake

cmake_minimum_required(VERSION 3.25)

set(checker "${ROOT}/cmake/check_layers.cmake")
set(table "${ROOT}/ARCHITECTURE.md")
set(failures "")

# Runs the check on TREE (with TABLE, or the table given after EXPECTED) and
# compares the problems it names with the lines of EXPECTED: the same lines,
# and success exactly when there are none.
function(expect tree expected)
  set(rows "${table}")
  if(ARGC GREATER 2)
    set(rows "${ARGV2}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -DTABLE=${rows} -P "${checker}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(STRINGS "${expected}" wanted)
  string(REPLACE "\n" ";" lines "${output}")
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

set(fixtures "${ROOT}/tests/layers/fixtures")
foreach(case upward sideways unlisted allowed)
  expect("${fixtures}/${case}" "${fixtures}/${case}/expected.txt")
endforeach()
expect("${fixtures}/loop" "${fixtures}/loop/expected.txt" "${fixtures}/loop/layers.md")

expect("${ROOT}" "${fixtures}/allowed/expected.txt")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
