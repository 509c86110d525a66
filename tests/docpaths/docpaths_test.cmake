# The path check (cmake/check_doc_paths.cmake) against a small tree whose
# missing paths are known, then against the whole tree.
#
#   cmake -DROOT=<top of the tree> -P docpaths_test.cmake

cmake_minimum_required(VERSION 3.25)

set(checker "${ROOT}/cmake/check_doc_paths.cmake")
set(failures "")

# Runs the check on TREE and compares the problems it names with the lines
# of EXPECTED (none: the check must pass).
function(expect tree expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -P "${checker}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(wanted "")
  if(expected)
    file(STRINGS "${expected}" wanted)
  endif()
  string(REPLACE ";" "," output "${output}")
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

set(fixtures "${ROOT}/tests/docpaths/fixtures")
expect("${fixtures}/missing" "${fixtures}/missing/expected.txt")
expect("${ROOT}" "")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
