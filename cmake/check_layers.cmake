# Checks every include of a tree against the layer table of
# ARCHITECTURE.md (the rows between "<!-- layers" and "<!-- /layers -->":
# first column the folders of a layer, last column the layers it uses, or
# "everything").
#
#   cmake -DROOT=<tree> [-DTABLE=<file>] -P check_layers.cmake
#
# TABLE defaults to ROOT/ARCHITECTURE.md. Checked are the C and C++ files
# under the top folders the table names, except in folders named "fixtures".
# An include (quoted or in angle brackets) whose path starts with one of
# those top folders must name a layer that the file's layer may use; other
# includes (a file beside the includer, a system header) pass. Prints one line per problem, then fails.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<tree> [-DTABLE=<file>] -P check_layers.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT DEFINED TABLE)
  set(TABLE "${ROOT}/ARCHITECTURE.md")
endif()

# ---- the table ----

file(STRINGS "${TABLE}" table_lines)
set(layers "")
set(in_table FALSE)
foreach(line IN LISTS table_lines)
  if(line MATCHES "^<!-- layers")
    set(in_table TRUE)
    continue()
  elseif(line MATCHES "^<!-- /layers")
    break()
  endif()
  if(NOT in_table OR NOT line MATCHES "^\\|" OR line MATCHES "^\\|[-| ]+$")
    continue()
  endif()
  string(REPLACE "|" ";" cells "${line}")
  list(GET cells 1 first)
  list(GET cells -2 last)
  string(REGEX MATCHALL "`[^`]+`" folders "${first}")
  string(REGEX MATCHALL "`[^`]+`" uses "${last}")
  string(REPLACE "`" "" folders "${folders}")
  string(REPLACE "`" "" uses "${uses}")
  if(last MATCHES "everything")
    set(uses "*")
  endif()
  foreach(folder IN LISTS folders)
    list(APPEND layers "${folder}")
    string(MAKE_C_IDENTIFIER "${folder}" id)
    set(uses_${id} "${uses}")
  endforeach()
endforeach()
if(NOT layers)
  message(FATAL_ERROR "${TABLE}: no layer table found")
endif()

set(problems "")

# What each layer may include: itself and, transitively, what it uses.
foreach(layer IN LISTS layers)
  string(MAKE_C_IDENTIFIER "${layer}" id)
  set(allowed "${layer}")
  set(work "${uses_${id}}")
  while(work)
    list(POP_FRONT work next)
    if(next IN_LIST allowed)
      continue()
    endif()
    if(NOT next STREQUAL "*" AND NOT next IN_LIST layers)
      list(APPEND problems "${TABLE}: ${layer} uses ${next}, which has no row")
      continue()
    endif()
    list(APPEND allowed "${next}")
    string(MAKE_C_IDENTIFIER "${next}" next_id)
    list(APPEND work ${uses_${next_id}})
  endwhile()
  set(allowed_${id} "${allowed}")
endforeach()

set(tops "")
foreach(layer IN LISTS layers)
  string(REGEX REPLACE "/.*" "" top "${layer}")
  list(APPEND tops "${top}")
endforeach()
list(REMOVE_DUPLICATES tops)

# The layer holding PATH (relative to the tree) into OUT: the longest folder
# of the table that PATH lies in; empty when there is none.
function(layer_of path out)
  set(best "")
  string(LENGTH "" best_length)
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}" length)
    string(FIND "${path}/" "${layer}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best "${layer}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# ---- the files ----

set(files "")
foreach(top IN LISTS tops)
  if(IS_DIRECTORY "${ROOT}/${top}")
    file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.hpp"
         "${ROOT}/${top}/*.c" "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.inc")
    list(APPEND files ${found})
  endif()
endforeach()
list(FILTER files EXCLUDE REGEX "(^|/)fixtures/")
list(SORT files)

set(checked 0)
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  layer_of("${folder}" source_layer)
  if(source_layer STREQUAL "")
    list(APPEND problems "${file}: its folder has no row in the layer table")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${source_layer}" source_id)
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*[>\"]")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]*)[>\"].*$" "\\1" path "${include}")
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      list(APPEND problems "${file}: #include \"${path}\": name the file from the top of the tree")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" top "${path}")
    if(NOT path MATCHES "/" OR NOT top IN_LIST tops)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    layer_of("${path}" target_layer)
    if(target_layer STREQUAL "")
      list(APPEND problems "${file}: #include \"${path}\": no layer holds it")
    elseif(NOT "*" IN_LIST allowed_${source_id} AND NOT target_layer IN_LIST allowed_${source_id})
      list(APPEND problems
           "${file}: #include \"${path}\": ${source_layer} may not use ${target_layer}")
    endif()
  endforeach()
endforeach()

if(problems)
  foreach(problem IN LISTS problems)
    message(NOTICE "${problem}")
  endforeach()
  list(LENGTH problems count)
  message(FATAL_ERROR "${count} problem(s) with the layer table of ${TABLE}")
endif()
list(LENGTH files file_count)
message(STATUS "layers: ${checked} includes of ${file_count} files follow ${TABLE}")
