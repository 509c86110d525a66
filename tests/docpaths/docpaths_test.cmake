# The path check (cmake/check_doc_paths.cmake) against a small tree whose
# missing paths are known, then against the whole tree.
#
#   cmake -DROOT=<top of the tree> -P docpaths_test.cmake

cmake_minimum_required(VERSION 3.25)

include("${ROOT}/tests/support/expect_problems.cmake")

set(checker "${ROOT}/cmake/check_doc_paths.cmake")
set(failures "")

set(fixtures "${ROOT}/tests/docpaths/fixtures")
expect_problems("${checker}" "${fixtures}/missing" "${fixtures}/missing/expected.txt")
expect_problems("${checker}" "${ROOT}" "")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
