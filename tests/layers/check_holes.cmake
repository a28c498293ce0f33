# The layer check run on a small tree of known faults: it must fail and name
# each of them, and nothing else.
#   cmake -DCHECK=<check_layers.cmake> -DROOT=<tree> -P check_holes.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${out}")
endif()
foreach(fault
    "console/console.cpp includes program/shell/PMAIN.h: mrv_console"
    "tools/ansi_play.cpp includes host/terminal/terminal_host.h: mrv_content_tools"
    "extra/orphan.cpp belongs to no layer"
    "3 include")
  string(FIND "${out}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report \"${fault}\":\n${out}")
  endif()
endforeach()
