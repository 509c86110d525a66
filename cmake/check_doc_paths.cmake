# Checks that the paths the tree's own texts name exist: every README.md
# (outside build trees and "fixtures" folders), ARCHITECTURE.md and the
# guides of docs/.
#
#   cmake -DROOT=<tree> -P check_doc_paths.cmake
#
# A name in backticks is a path of the tree when it holds a "/" and no
# blank, and either starts with a top folder of the tree, or with a folder
# beside the text, or ends in a source or text suffix; it must then exist
# from the top of the tree or from the text's folder. A link's target
# (`[text](target)`, not an address or an anchor) must exist from the
# text's folder. A trailing "/" and a "#anchor" are ignored. Prints one line
# per problem, then fails.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<tree> -P check_doc_paths.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

file(GLOB_RECURSE readmes RELATIVE "${ROOT}" "${ROOT}/README.md" "${ROOT}/*/README.md")
file(GLOB guides RELATIVE "${ROOT}" "${ROOT}/docs/*.md")
set(texts ${guides})
if(EXISTS "${ROOT}/ARCHITECTURE.md")
  list(APPEND texts ARCHITECTURE.md)
endif()
foreach(readme IN LISTS readmes)
  if(NOT readme MATCHES "(^|/)(build[^/]*|fixtures|\\.git)/")
    list(APPEND texts "${readme}")
  endif()
endforeach()

file(GLOB top_entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
set(tops "")
foreach(entry IN LISTS top_entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^(\\.|build)")
    list(APPEND tops "${entry}")
  endif()
endforeach()

set(suffixes "\\.(h|cpp|c|md|cmake|cbl|cob|cpy|rc|exports|txt|test|sh|py|ini|sql)$")
set(problems "")

# A name exists when it is a file or folder from the top of the tree or from
# the text's folder, the stem of files there (`lib/sql/sqlexecute` for its
# .h and .cpp), or, not starting with a top folder, the tail of a path of the
# tree (a guide naming `fetch/keyforms.cpp` of the engine).
function(exists_from name folder out)
  string(REGEX REPLACE "[#].*$" "" name "${name}")
  string(REGEX REPLACE "/+$" "" name "${name}")
  set(found FALSE)
  foreach(base "${ROOT}" "${ROOT}/${folder}")
    file(GLOB stems "${base}/${name}" "${base}/${name}.*" "${base}/${name}_*")
    if(stems)
      set(found TRUE)
    endif()
  endforeach()
  string(REGEX REPLACE "/.*$" "" first "${name}")
  if(NOT found AND NOT first IN_LIST tops)
    get_filename_component(leaf "${name}" NAME)
    # Relative to the top: the build folders inside the tree are left out,
    # not a folder named build* that the tree lies below.
    file(GLOB_RECURSE tails LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/${leaf}")
    string(REGEX REPLACE "([][+.*?^$()|\\])" "\\\\\\1" tail_pattern "/${name}")
    list(TRANSFORM tails PREPEND "/")
    list(FILTER tails INCLUDE REGEX "${tail_pattern}$")
    list(FILTER tails EXCLUDE REGEX "/(build[^/]*|\\.git)/")
    if(tails)
      set(found TRUE)
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

foreach(text IN LISTS texts)
  get_filename_component(folder "${text}" DIRECTORY)
  file(READ "${ROOT}/${text}" content)
  # Fenced blocks are commands and output, not names of the tree.
  string(REGEX REPLACE "\n```[^\n]*\n" "\n@FENCE@\n" content "${content}")
  # Brackets and semicolons would cut CMake's lists; a link keeps its target.
  string(REPLACE ";" "," content "${content}")
  string(REPLACE "](" "@LINK@(" content "${content}")
  string(REPLACE "[" "" content "${content}")
  string(REPLACE "]" "" content "${content}")
  string(REPLACE "@FENCE@" ";" blocks "${content}")
  set(index 0)
  set(prose "")
  foreach(block IN LISTS blocks)
    math(EXPR odd "${index} % 2")
    if(odd EQUAL 0)
      string(APPEND prose "${block}\n")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()

  string(REGEX MATCHALL "`[^`\n]+`" quoted "${prose}")
  foreach(token IN LISTS quoted)
    string(REGEX REPLACE "^`(.*)`$" "\\1" name "${token}")
    if(NOT name MATCHES "/" OR name MATCHES "[ <>*$\\\\]" OR name MATCHES "^(/|~|\\.|-|[a-z]+:|[A-Z]+/)")
      continue()
    endif()
    string(REGEX REPLACE "/.*$" "" first "${name}")
    set(is_path FALSE)
    if(first IN_LIST tops OR IS_DIRECTORY "${ROOT}/${folder}/${first}" OR name MATCHES "${suffixes}")
      set(is_path TRUE)
    endif()
    if(is_path)
      exists_from("${name}" "${folder}" found)
      if(NOT found)
        list(APPEND problems "${text}: `${name}` does not exist")
      endif()
    endif()
  endforeach()

  string(REGEX MATCHALL "@LINK@\\([^) \n]+\\)" links "${prose}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^@LINK@\\((.*)\\)$" "\\1" target "${link}")
    if(target MATCHES "^([a-z]+:|#)")
      continue()
    endif()
    string(REGEX REPLACE "[#].*$" "" target "${target}")
    if(NOT EXISTS "${ROOT}/${folder}/${target}")
      list(APPEND problems "${text}: link (${target}) does not exist")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" lines)
  message("${lines}")
  message(FATAL_ERROR "paths named in the texts do not exist")
endif()
