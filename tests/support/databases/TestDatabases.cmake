# The throwaway database servers of a test run, shared by every test program
# that joins them (see README.md beside this file).
#
# Two CTest fixtures start them once per run and stop them at its end:
#   test_databases_start  FIXTURES_SETUP   test_databases
#   test_databases_stop   FIXTURES_CLEANUP test_databases
# A test program joins with ks_use_test_databases(<test name>).

set(KS_TEST_DATABASES_DIR ${CMAKE_BINARY_DIR}/test-databases)
set(ks_test_databases_script ${CMAKE_CURRENT_LIST_DIR}/test-databases)

add_test(NAME test_databases_start
         COMMAND ${ks_test_databases_script} start ${KS_TEST_DATABASES_DIR})
# The Windows programs under Wine also reach the Linux build of our own
# driver through the host's driver manager, as a user's do.
if(WIN32)
  set(KS_HOST_DICTIONARY ${PROJECT_SOURCE_DIR}/build/linux/bin/isamdrv32.so CACHE FILEPATH
      "The Linux build of the driver, reached from Wine through the host's driver manager")
  set_property(TEST test_databases_start PROPERTY ENVIRONMENT
               KS_HOST_DICTIONARY=${KS_HOST_DICTIONARY})
endif()
add_test(NAME test_databases_stop
         COMMAND ${ks_test_databases_script} stop ${KS_TEST_DATABASES_DIR})
set_tests_properties(test_databases_start PROPERTIES FIXTURES_SETUP test_databases TIMEOUT 180)
set_tests_properties(test_databases_stop PROPERTIES FIXTURES_CLEANUP test_databases TIMEOUT 120)

# Makes TEST require the servers and hands it their details: KS_TEST_DATABASES
# names the directory of servers.txt, ODBCSYSINI and ODBCINI the ODBC
# registration there (set before the process starts, which the Windows
# programs under Wine need: their odbc32 reads them from the host process).
function(ks_use_test_databases test)
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED test_databases)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    KS_TEST_DATABASES=${KS_TEST_DATABASES_DIR}
    ODBCSYSINI=${KS_TEST_DATABASES_DIR}
    ODBCINI=${KS_TEST_DATABASES_DIR}/odbc.ini)
  # The host driver loads the stand-in D-ISAM library of the Linux build by
  # its file name; the Windows side keeps loading its own DLL.
  if(WIN32)
    get_filename_component(host_bin ${KS_HOST_DICTIONARY} DIRECTORY)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT LD_LIBRARY_PATH=${host_bin})
  endif()
endfunction()

# The repository's tables have fixed names (TLM_...), so test programs that
# make a repository catalog on the shared servers take turns with each other.
function(ks_use_repository_tables test)
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK repository_tables)
endfunction()

# Our own driver beside the test databases, for programs that include
# tests/repostore/driver_registration.h: the driver and the stand-in D-ISAM
# library are built first and named to the program. The Windows build links
# the stand-in driver manager, which loads the driver's DLL (Wine's odbc32
# reaches only the host's drivers).
function(ks_use_own_driver target)
  add_dependencies(${target} isamdrv32 isam_standin_disam)
  target_compile_definitions(${target} PRIVATE
                             KS_ISAM_DISAM_FILE="$<TARGET_FILE_NAME:isam_standin_disam>")
  if(WIN32)
    set_target_properties(${target} PROPERTIES KS_ODBC_STANDIN ON)
    target_link_libraries(${target} PRIVATE ks_odbcdm_standin)
    target_compile_definitions(${target} PRIVATE KS_DRIVER_LIBRARY="$<TARGET_FILE_NAME:isamdrv32>")
  else()
    target_compile_definitions(${target} PRIVATE KS_DRIVER_LIBRARY="$<TARGET_FILE:isamdrv32>")
  endif()
endfunction()
