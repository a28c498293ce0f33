# The layers, lowest first (docs/ARCHITECTURE.md). Each is one library, or
# for the build's tools the programs of one folder, and links only to the
# layers below it. Every include names its layer from the top of the tree
# ("pc/machine.h"), and tests/layers checks each product source against this
# list: a source belongs to the first entry whose sources match its path,
# and its includes may name only what that entry allows. A product source that no entry matches fails
# the check too.
#   library:sources:may include      (sources and includes are path prefixes,
#                                     as regular expressions)
set(MRV_PROGRAM_SOURCES "program/")
set(MRV_LAYERS
  # The terminal kit, shared by mrv and MRV2.DAT.
  "mrv_term:term/:term/"
  # The emulated PC and its face, the host seam.
  "mrv_pc:pc/:pc/"
  # The console calls, over the emulated PC.
  "mrv_console:console/:console/|pc/"
  # The program, in its DOS modules.
  "mrv_program:${MRV_PROGRAM_SOURCES}:${MRV_PROGRAM_SOURCES}|console/|pc/"
  # The hosts, behind the seam. The page is the picture viewer too and takes
  # its arguments by the viewer's own rules.
  "mrv_host_terminal:host/terminal/:host/terminal/|pc/|term/"
  "mrv_host_web:host/web/:host/web/|pc/|term/|viewer/arguments\\.h"
  # The two entry points: the program joined to a host.
  "mrv_app:app/:app/|${MRV_PROGRAM_SOURCES}|pc/|host/"
  # The picture viewer, MRV2.DAT.
  "mrv_viewer:viewer/:viewer/|term/"
  # The content tools: art played through the program's own console and
  # tables, never through a host.
  "mrv_content_tools:tools/:tools/|${MRV_PROGRAM_SOURCES}|console/|pc/|term/"
  # The gallery's painter, a program of its own.
  "mrv_mkpicture:content/pictures/:content/pictures/")
# Folders that are no product source: they may include any layer.
set(MRV_UNLAYERED "tests/|bench/|build")

# Makes a library's includes start at the top of the tree.
function(mrv_layer target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
