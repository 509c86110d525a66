# Helpers shared by every folder of the tree.

# Adds the .cpp files of DIR to TARGET. Files ending in _posix.cpp are built
# only on POSIX, files ending in _win32.cpp only on Windows, so that no
# platform test leaks out of the platform layer.
# An optional SUFFIX (such as "_test") narrows the files to *SUFFIX.cpp and
# applies the platform rule before it (*_posix_test.cpp).
function(ks_add_platform_sources target dir)
  set(suffix "${ARGN}")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*${suffix}.cpp)
  foreach(src IN LISTS sources)
    if(WIN32 AND src MATCHES "_posix${suffix}\\.cpp$")
      continue()
    endif()
    if(NOT WIN32 AND src MATCHES "_win32${suffix}\\.cpp$")
      continue()
    endif()
    target_sources(${target} PRIVATE ${src})
  endforeach()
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
#include "lib/dbc/msgprefixes.h"
namespace ks::dbc {
const MessagePrefixes kMessagePrefixes = {@values@};
}
]] @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

# A shared object that links the foundation and exports only what its
# exports list names.
#   ks_add_shared_library(NAME EXPORTS file SOURCES ... [LIBS ...]
#                         [MESSAGE_PREFIXES p1 [p2 [p3]]] [OUT_OF_MEMORY text])
function(ks_add_shared_library name)
  cmake_parse_arguments(arg "" "EXPORTS;OUT_OF_MEMORY" "SOURCES;LIBS;MESSAGE_PREFIXES" ${ARGN})
  add_library(${name} SHARED ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE kestrum_foundation ${arg_LIBS})
  if(DEFINED arg_MESSAGE_PREFIXES OR DEFINED arg_OUT_OF_MEMORY)
    ks_set_message_prefixes(${name} PREFIXES ${arg_MESSAGE_PREFIXES}
                            OUT_OF_MEMORY "${arg_OUT_OF_MEMORY}")
  endif()
  ks_exports_linker_input(${arg_EXPORTS} linker_input)
  if(WIN32)
    target_sources(${name} PRIVATE ${linker_input})
  else()
    target_link_options(${name} PRIVATE "LINKER:--version-script=${linker_input}"
                        "LINKER:--no-undefined")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${linker_input})
  endif()
endfunction()

# A test program on GoogleTest, run by CTest (through Wine on the Windows
# build). One program per folder keeps the number of Wine starts small.
#   ks_add_test_program(NAME SOURCES ... [LIBS ...])
function(ks_add_test_program name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE kestrum_foundation GTest::gmock GTest::gtest_main
                                        ${arg_LIBS})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
