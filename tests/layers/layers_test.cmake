# The layer check (cmake/check_layers.cmake) against small trees whose wrong
# includes are known, then against the whole tree.
#
#   cmake -DROOT=<top of the tree> -P layers_test.cmake

cmake_minimum_required(VERSION 3.25)

include("${ROOT}/tests/support/expect_problems.cmake")

set(checker "${ROOT}/cmake/check_layers.cmake")
set(table "${ROOT}/ARCHITECTURE.md")
set(failures "")

set(fixtures "${ROOT}/tests/layers/fixtures")
foreach(case upward sideways unlisted allowed)
  expect_problems("${checker}" "${fixtures}/${case}" "${fixtures}/${case}/expected.txt"
                  -DTABLE=${table})
endforeach()
expect_problems("${checker}" "${fixtures}/loop" "${fixtures}/loop/expected.txt"
                -DTABLE=${fixtures}/loop/layers.md)

expect_problems("${checker}" "${ROOT}" "${fixtures}/allowed/expected.txt" -DTABLE=${table})

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
