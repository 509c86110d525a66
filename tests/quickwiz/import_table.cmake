# Checks what quickwiz32 takes from the other deliverables at load time:
# uiparts32's five entries under their decorated names, and gencore32 and
# repostore32 bound although nothing of them is called. PROGRAM is read
# with OBJDUMP -p.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
set(expected
  "uiparts32.dll:_KSCCenterWindowS@4,_KSCDisplayMsgQueueS@8,_KSCInitControlsS@0,_KSCPrevWindowProcS@20,_KSCSubclassWindowS@8"
  "gencore32.dll:" "repostore32.dll:")
foreach(entry IN LISTS expected)
  string(REGEX REPLACE "[:,]" ";" parts "${entry}")
  list(GET parts 0 dll)
  if(NOT table MATCHES "DLL Name: ${dll}\n")
    message(FATAL_ERROR "${PROGRAM} does not import ${dll}")
  endif()
  # The names imported from this DLL: the lines up to the next DLL.
  string(FIND "${table}" "DLL Name: ${dll}\n" from)
  string(SUBSTRING "${table}" ${from} -1 block)
  string(SUBSTRING "${block}" 10 -1 rest)
  string(FIND "${rest}" "DLL Name: " next)
  if(next GREATER -1)
    string(SUBSTRING "${block}" 0 ${next} block)
  endif()
  list(REMOVE_AT parts 0)
  foreach(name IN LISTS parts)
    if(NOT block MATCHES "[ \t]${name}\n")
      message(FATAL_ERROR "${PROGRAM} does not import ${name} from ${dll}:\n${block}")
    endif()
  endforeach()
endforeach()
message(STATUS "quickwiz32 imports uiparts32's five entries and binds gencore32 and repostore32")
