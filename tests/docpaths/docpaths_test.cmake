# The path check (cmake/check_doc_paths.cmake) against a small tree whose
# missing paths are known, then against the whole tree; both once more as a
# checkout below a folder named build*, reached through a link made in
# SCRATCH.
#
#   cmake -DROOT=<top of the tree> -DSCRATCH=<empty folder> -P docpaths_test.cmake

cmake_minimum_required(VERSION 3.25)

include("${ROOT}/tests/support/expect_problems.cmake")

set(checker "${ROOT}/cmake/check_doc_paths.cmake")
set(failures "")

set(fixtures "${ROOT}/tests/docpaths/fixtures")
expect_problems("${checker}" "${fixtures}/missing" "${fixtures}/missing/expected.txt")
expect_problems("${checker}" "${ROOT}" "")

set(below_build "${SCRATCH}/build-checkout")
file(REMOVE_RECURSE "${below_build}")
file(MAKE_DIRECTORY "${below_build}")
file(CREATE_LINK "${ROOT}" "${below_build}/tree" SYMBOLIC)
expect_problems("${checker}" "${below_build}/tree/tests/docpaths/fixtures/missing"
                "${fixtures}/missing/expected.txt")
expect_problems("${checker}" "${below_build}/tree" "")
file(REMOVE_RECURSE "${below_build}")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
