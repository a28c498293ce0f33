# Fails when a product source includes a header of a wing it must not
# reach (docs/ARCHITECTURE.md): the kit knows nothing above it, the emulated
# PC nothing of the program or the hosts, the program nothing of the hosts,
# a host nothing of the program.
#   cmake -DROOT=<source tree> -P check_layers.cmake
set(program "shell/|screen/|mouse/|menu/|article/|art/")
# wing folder -> what its includes may name
set(rules
  "term/=term/"
  "pc/=pc/"
  "shell/=${program}|pc/"
  "screen/=${program}|pc/"
  "mouse/=${program}|pc/"
  "menu/=${program}|pc/"
  "article/=${program}|pc/"
  "art/=${program}|pc/"
  "host/terminal/=host/terminal/|pc/|term/"
  "host/web/=host/web/|pc/|term/|viewer/arguments\\.h"
  "viewer/=viewer/|term/")
set(crossings 0)
foreach(rule ${rules})
  string(REPLACE "=" ";" parts "${rule}")
  list(GET parts 0 wing)
  list(GET parts 1 allowed)
  file(GLOB_RECURSE sources ${ROOT}/${wing}*.cpp ${ROOT}/${wing}*.h)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "^(${allowed})")
        file(RELATIVE_PATH name ${ROOT} ${source})
        message("${name} includes ${header}: ${wing} may include only ${allowed}")
        math(EXPR crossings "${crossings} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(crossings GREATER 0)
  message(FATAL_ERROR "${crossings} include(s) cross a layer the wrong way")
endif()
message("No include crosses a layer the wrong way")
