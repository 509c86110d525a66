# Helpers shared by every folder of the tree.

# Adds the .cpp files of DIR to TARGET. Files ending in _posix.cpp are built
# only on POSIX, files ending in _win32.cpp only on Windows, so that no
# platform test leaks out of the platform layer.
# An optional SUFFIX (such as "_test") narrows the files to *SUFFIX.cpp and
# applies the platform rule before it (*_posix_test.cpp).
#
# Product code (no SUFFIX) is compiled in unity batches, one batch per folder
# of up to KS_UNITY_FOLDER_FILES files: the standard headers cost twenty
# times more to parse than most of our files, so a folder's files are
# compiled as one. On Windows the batches may share one precompiled header
# as well (KS_WINDOWS_PCH). Names at file level (also in anonymous
# namespaces) must therefore differ across the files of one folder. A file that cannot share
# (it defines what a neighbour's headers must not see) carries
# "// unity: alone" on a line of its own and is compiled by itself.
set(KS_UNITY_FOLDER_FILES 12)
function(ks_add_platform_sources target dir)
  set(suffix "${ARGN}")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*${suffix}.cpp)
  set(position 0)
  string(MAKE_C_IDENTIFIER "${dir}" group_stem)
  foreach(src IN LISTS sources)
    if(WIN32 AND src MATCHES "_posix${suffix}\\.cpp$")
      continue()
    endif()
    if(NOT WIN32 AND src MATCHES "_win32${suffix}\\.cpp$")
      continue()
    endif()
    target_sources(${target} PRIVATE ${src})
    if(suffix STREQUAL "")
      file(STRINGS ${src} alone REGEX "^// unity: alone$" LIMIT_COUNT 1)
      if(NOT alone)
        math(EXPR batch "${position} / ${KS_UNITY_FOLDER_FILES}")
        set_source_files_properties(${src} TARGET_DIRECTORY ${target}
                                    PROPERTIES UNITY_GROUP "${group_stem}_${batch}")
        math(EXPR position "${position} + 1")
      endif()
    endif()
  endforeach()
  if(suffix STREQUAL "")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    if(TARGET ks_product_precompiled)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(NOT reused)
        target_precompile_headers(${target} REUSE_FROM ks_product_precompiled)
      endif()
    endif()
  endif()
endfunction()

# Reads an exports list and writes the linker input that exports exactly those
# names: a version script on Linux, a module-definition file on Windows.
# Each line of the list: NAME [FORMS] [ARGUMENT-BYTES], FORMS being a comma
# separated subset of plain, decorated (_NAME@BYTES) and underscore (_NAME);
# plain when omitted.
function(ks_exports_linker_input exports_file out_var)
  get_filename_component(stem ${exports_file} NAME_WE)
  file(STRINGS ${exports_file} lines)
  set(linux_names "")
  set(def_lines "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    list(GET fields 0 name)
    set(forms plain)
    set(bytes "")
    if(count GREATER 1)
      list(GET fields 1 forms)
      string(REPLACE "," ";" forms "${forms}")
    endif()
    if(count GREATER 2)
      list(GET fields 2 bytes)
    endif()
    list(APPEND linux_names "${name}")
    foreach(form IN LISTS forms)
      if(form STREQUAL "plain")
        string(APPEND def_lines "  ${name}\n")
      elseif(form STREQUAL "decorated")
        if(bytes STREQUAL "")
          message(FATAL_ERROR "${exports_file}: ${name} is decorated but has no argument bytes")
        endif()
        string(APPEND def_lines "  _${name}@${bytes} = ${name}\n")
      elseif(form STREQUAL "underscore")
        string(APPEND def_lines "  _${name} = ${name}\n")
        list(APPEND linux_names "_${name}")
      else()
        message(FATAL_ERROR "${exports_file}: unknown export form '${form}' for ${name}")
      endif()
    endforeach()
  endforeach()
  if(WIN32)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${stem}.def)
    file(CONFIGURE OUTPUT ${out} CONTENT "EXPORTS\n${def_lines}" @ONLY)
  else()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${stem}.map)
    list(JOIN linux_names ";\n    " globals)
    file(CONFIGURE OUTPUT ${out}
         CONTENT "{\n  global:\n    ${globals};\n  local:\n    *;\n};\n" @ONLY)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports_file})
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# Fixes the message prefixes of a deliverable (a program or shared object
# that links the foundation): up to three texts put in front of every message
# its copy of the message queue registers, and its out-of-memory text.
# A deliverable that calls nothing here has neither.
#   ks_set_message_prefixes(TARGET [PREFIXES p1 [p2 [p3]]] [OUT_OF_MEMORY text])
function(ks_set_message_prefixes target)
  cmake_parse_arguments(arg "" "OUT_OF_MEMORY" "PREFIXES" ${ARGN})
  list(LENGTH arg_PREFIXES count)
  if(count GREATER 3)
    message(FATAL_ERROR "${target}: at most three message prefixes")
  endif()
  set(texts ${arg_PREFIXES})
  while(count LESS 3)
    list(APPEND texts "")
    math(EXPR count "${count} + 1")
  endwhile()
  list(APPEND texts "${arg_OUT_OF_MEMORY}")
  set(values "")
  foreach(text IN LISTS texts)
    if(text STREQUAL "")
      list(APPEND values "nullptr")
    else()
      string(REPLACE "\\" "\\\\" text "${text}")
      string(REPLACE "\"" "\\\"" text "${text}")
      list(APPEND values "\"${text}\"")
    endif()
  endforeach()
  list(JOIN values ", " values)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_message_prefixes.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT [[
#include "lib/dbc/messages/msgprefixes.h"
namespace ks::dbc {
const MessagePrefixes kMessagePrefixes = {@values@};
}
]] @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

# The arguments that every deliverable takes (see below).
set(KS_DELIVERABLE_FLAGS NO_INSTALL)
set(KS_DELIVERABLE_VALUES OUT_OF_MEMORY)
set(KS_DELIVERABLE_LISTS LIBS MESSAGE_PREFIXES)

# What every deliverable shares, from the arguments its caller parsed into
# arg_*: it links the foundation (and LIBS), may carry message prefixes, and
# is installed (programs and DLLs to bin, shared objects to lib; Windows
# import libraries stay out). NO_INSTALL keeps a test's helper out.
function(ks_deliverable name)
  target_link_libraries(${name} PRIVATE kestrum_foundation ${arg_LIBS})
  if(DEFINED arg_MESSAGE_PREFIXES OR DEFINED arg_OUT_OF_MEMORY)
    ks_set_message_prefixes(${name} PREFIXES ${arg_MESSAGE_PREFIXES}
                            OUT_OF_MEMORY "${arg_OUT_OF_MEMORY}")
  endif()
  if(NOT arg_NO_INSTALL)
    # Each deliverable is a component of its own: scripts/main installs one.
    install(TARGETS ${name} RUNTIME DESTINATION bin COMPONENT ${name}
            LIBRARY DESTINATION lib COMPONENT ${name}
            ARCHIVE DESTINATION lib COMPONENT ${name} EXCLUDE_FROM_ALL)
  endif()
endfunction()

# A shared object that links the foundation and exports only what its
# exports list names.
#   ks_add_shared_library(NAME EXPORTS file SOURCES ... [LIBS ...]
#                         [MESSAGE_PREFIXES p1 [p2 [p3]]] [OUT_OF_MEMORY text]
#                         [NO_INSTALL])
function(ks_add_shared_library name)
  cmake_parse_arguments(arg "${KS_DELIVERABLE_FLAGS}" "EXPORTS;${KS_DELIVERABLE_VALUES}"
                        "SOURCES;${KS_DELIVERABLE_LISTS}" ${ARGN})
  add_library(${name} SHARED ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  ks_deliverable(${name})
  ks_exports_linker_input(${arg_EXPORTS} linker_input)
  if(WIN32)
    target_sources(${name} PRIVATE ${linker_input})
  else()
    target_link_options(${name} PRIVATE "LINKER:--version-script=${linker_input}"
                        "LINKER:--no-undefined")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${linker_input})
  endif()
endfunction()

# A program that links the foundation. GUI gives it the Windows GUI
# subsystem (no console); RESOURCES are resource scripts (.rc) compiled into
# the Windows build, ignored on Linux.
#   ks_add_program(NAME SOURCES ... [GUI] [RESOURCES file.rc ...] [LIBS ...]
#                  [MESSAGE_PREFIXES p1 [p2 [p3]]] [OUT_OF_MEMORY text]
#                  [NO_INSTALL])
function(ks_add_program name)
  cmake_parse_arguments(arg "GUI;${KS_DELIVERABLE_FLAGS}" "${KS_DELIVERABLE_VALUES}"
                        "SOURCES;RESOURCES;${KS_DELIVERABLE_LISTS}" ${ARGN})
  if(arg_GUI)
    add_executable(${name} WIN32 ${arg_SOURCES})
  else()
    add_executable(${name} ${arg_SOURCES})
  endif()
  if(WIN32)
    target_sources(${name} PRIVATE ${arg_RESOURCES})
  endif()
  ks_deliverable(${name})
endfunction()

# The flags of test code: after the build type's, so these win. Unoptimized:
# optimizing GoogleTest's expanded assertions took a third to a half of what
# the test programs cost to compile, and the code under test keeps the
# build's own flags.
set(KS_TEST_COMPILE_OPTIONS -O0 -g1)
# GCC 12 takes the standard library's headers for its own code when they come
# from a precompiled header, and then finds std::string's copies out of
# bounds or overflowing where they are not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KS_TEST_COMPILE_OPTIONS -Wno-array-bounds -Wno-stringop-overflow
       -Wno-stringop-overread -Wno-restrict)
endif()

# A test program on GoogleTest, run by CTest (through Wine on the Windows
# build), shuffled when GTEST_SHUFFLE is set (the test presets set it). One
# program per folder keeps the number of Wine starts small.
# Its files are compiled in unity batches of sixteen with one precompiled
# header (GoogleTest's headers and templates cost more than most tests, so
# names at file level must differ across the folder's files), unoptimized
# with line tables only: the code under test keeps the build's own flags, and
# a test's code needs no more to fail clearly.
# Each program gets a temporary directory of its own (TMPDIR; under Wine the
# runner hands it on as TMP and TEMP), so that programs running side by side
# never see each other's files.
# Programs whose sources start threads carry the label "threads": the
# ThreadSanitizer preset runs those, and of each only the suites written in
# the files that start threads (the rest of the program already runs natively
# and under AddressSanitizer).
#   ks_add_test_program(NAME SOURCES ... [LIBS ...])
function(ks_add_test_program name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE kestrum_foundation ${arg_LIBS})
  ks_test_program(${name})
endfunction()

# Makes a program (from add_executable or ks_add_program) a test program as
# above.
function(ks_test_program name)
  target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main)
  # Built by the test_programs target (the build presets name it), not by
  # "all": the plain build of CI's first step needs only those of ks_plain_test.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16
                                           EXCLUDE_FROM_ALL ON)
  target_compile_options(${name} PRIVATE ${KS_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM ks_test_precompiled)
  add_dependencies(test_programs ${name})
  set(temp ${CMAKE_BINARY_DIR}/tmp/${name})
  file(MAKE_DIRECTORY ${temp})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 ENVIRONMENT "TMPDIR=${temp}")
  # Labelled once the folder has added all its sources.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL ks_label_threaded_test [[${name}]])")
endfunction()

# Tests that run in full only in the plain build carry the label "plain":
# outside programs that cannot load a library built with the sanitizers
# (isql, python, node), and runs cut short under them. CI runs every test
# under the sanitizers and these once more in the plain build (the presets
# named linux-plain), which builds only the programs they need.
#   ks_plain_test(TEST [PROGRAMS target...])
function(ks_plain_test test)
  cmake_parse_arguments(arg "" "" "PROGRAMS" ${ARGN})
  set_property(TEST ${test} APPEND PROPERTY LABELS plain)
  foreach(program IN LISTS arg_PROGRAMS)
    add_dependencies(plain_test_programs ${program})
  endforeach()
endfunction()

# A test that takes a minute or more on two cores (under a sanitizer or
# Wine): CTest starts tests by falling cost and, without the figures of an
# earlier run, knows only this one; started first, the long ones never hold
# up the end of a parallel run. A test the build does not have is passed by.
function(ks_long_test test)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES COST 1000)
  endif()
endfunction()

# Starting a thread in a test: std::thread and its kin, our own thread API,
# or the generation run on its worker thread.
set(KS_THREAD_START_PATTERN "std::j?thread|std::async|ks_beginthread|lib/base/platform/threads/thread\\.h|DefGenStartGeneration")

function(ks_label_threaded_test name)
  get_target_property(sources ${name} SOURCES)
  get_target_property(source_dir ${name} SOURCE_DIR)
  set(suites "")
  set(threaded FALSE)
  set(whole FALSE)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir})
    file(STRINGS ${src} starts REGEX "${KS_THREAD_START_PATTERN}" LIMIT_COUNT 1)
    if(starts)
      set(threaded TRUE)
      file(STRINGS ${src} declared REGEX "^(TYPED_)?TEST(_F|_P)?\\([A-Za-z0-9_]+,")
      if(NOT declared)
        # Threads started by a fixture or helper file: run every suite.
        set(whole TRUE)
      endif()
      foreach(line IN LISTS declared)
        string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
        list(APPEND suites "${suite}")
      endforeach()
    endif()
  endforeach()
  if(NOT threaded)
    return()
  endif()
  set_property(TEST ${name} APPEND PROPERTY LABELS threads)
  add_dependencies(threaded_test_programs ${name})
  if(KS_SANITIZE MATCHES "thread" AND NOT whole)
    list(REMOVE_DUPLICATES suites)
    # Plain, typed and value-parameterised suites (Prefix/Suite.Name/N).
    list(TRANSFORM suites REPLACE "^(.+)$" "\\1.*:*/\\1.*:\\1/*")
    list(JOIN suites ":" filter)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=${filter}")
  endif()
endfunction()

# A test whose windows are photographed from the screen: such tests take the
# display in turn, since a window of another test shown meanwhile on the same
# display would lie over the picture.
function(ks_photographs_windows test)
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK display)
endfunction()
