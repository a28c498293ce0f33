# The build's helpers, used by every CMakeLists.txt of the tree.

# mrv_add_program(pictures...): the program's library, mrv_program: shell,
# menus, articles, artwork, PMOUSE and the built-in screen pictures (made from
# content/ by the content tools, or, for the web page, taken from a native
# build).
function(mrv_add_program)
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/program/*/*.cpp)
  add_library(mrv_program STATIC ${sources} ${ARGN})
  target_link_libraries(mrv_program PUBLIC mrv_console)
  mrv_layer(mrv_program)
endfunction()

# mrv_vga_fonts(out): makes the source file out, the VGA's two character
# generators, from the PC console fonts of Debian's console-data package (the
# 8x16 font read from the card itself, and the IBM code page fonts in 8x8).
set(MRV_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Where console-data's fonts are")
function(mrv_vga_fonts out)
  find_program(MRV_NODE NAMES node nodejs REQUIRED)
  set(fonts ${MRV_CONSOLE_FONTS}/default8x16.psf.gz ${MRV_CONSOLE_FONTS}/cp865-8x8.psf.gz
    ${MRV_CONSOLE_FONTS}/cp850-8x8.psf.gz)
  set(script ${PROJECT_SOURCE_DIR}/host/web/fonts.mjs)
  add_custom_command(OUTPUT ${out}
    COMMAND ${MRV_NODE} ${script} ${out} ${fonts}
    DEPENDS ${script} ${fonts}
    COMMENT "Making the VGA fonts from the console fonts"
    VERBATIM)
endfunction()

# mrv_test_programs_support(): the libraries the tests and the benchmarks
# share, each made once by whichever asks first: a program in a
# pseudo-terminal read through libvterm (mrv_test_terminal), test GIFs made
# in memory and a pseudo-terminal that answers like a chosen terminal
# (mrv_viewer_test_support), a real sshd on a loopback port
# (mrv_sshd_server). None of them needs a test framework.
function(mrv_test_programs_support)
  if(TARGET mrv_test_terminal)
    return()
  endif()
  set(support ${PROJECT_SOURCE_DIR}/tests/support/terminal)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
  add_library(mrv_test_terminal STATIC ${support}/pty_process.cpp ${support}/run.cpp
    ${support}/streams.cpp ${support}/terminal.cpp ${support}/vt_screen.cpp)
  target_include_directories(mrv_test_terminal PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(mrv_test_terminal PUBLIC PkgConfig::VTERM util)

  find_package(GIF REQUIRED)
  add_library(mrv_viewer_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/viewer/gif_maker.cpp
    ${PROJECT_SOURCE_DIR}/tests/viewer/answering_pty.cpp)
  target_link_libraries(mrv_viewer_test_support PUBLIC GIF::GIF mrv_test_terminal)

  add_library(mrv_sshd_server STATIC ${PROJECT_SOURCE_DIR}/tests/ssh/sshd_server.cpp)
  target_link_libraries(mrv_sshd_server PUBLIC mrv_test_terminal)
endfunction()

# mrv_depends_on_magazine(target): target runs the magazine folder as built,
# so it is built after the reader and whatever of the folder this build has.
function(mrv_depends_on_magazine target)
  add_dependencies(${target} mrv)
  foreach(part mrv_data_file mrv_viewer_program mrv_pictures)
    if(TARGET ${part})
      add_dependencies(${target} ${part})
    endif()
  endforeach()
endfunction()

# A test program of GoogleTest, each of its tests one of ctest's.
#   mrv_add_tests(target source... [LIBS lib...] [DEFINES def...]
#                 [LABELS label...] [TIMEOUT seconds])
function(mrv_add_tests target)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS;DEFINES;LABELS" ${ARGN})
  add_executable(${target} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest_main)
  if(T_DEFINES)
    target_compile_definitions(${target} PRIVATE ${T_DEFINES})
  endif()
  set(properties)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_TIMEOUT)
    list(APPEND properties TIMEOUT ${T_TIMEOUT})
  endif()
  if(properties)
    gtest_discover_tests(${target} PROPERTIES ${properties})
  else()
    gtest_discover_tests(${target})
  endif()
endfunction()

# An end-to-end test program: the real reader as built, in its magazine
# folder, run in the pseudo-terminal harness of tests/e2e.
#   mrv_add_e2e_tests(target source... [LIBS lib...] [DEFINES def...]
#                     [LABELS label...] [TIMEOUT seconds])
function(mrv_add_e2e_tests target)
  cmake_parse_arguments(E2E "" "TIMEOUT" "LIBS;DEFINES;LABELS" ${ARGN})
  if(NOT E2E_TIMEOUT)
    set(E2E_TIMEOUT 120)
  endif()
  list(PREPEND E2E_LABELS e2e)
  mrv_add_tests(${target} ${E2E_UNPARSED_ARGUMENTS} LIBS ${E2E_LIBS} mrv_e2e_harness
    DEFINES MRV_E2E_PROGRAM="$<TARGET_FILE:mrv>" MRV_E2E_MAGAZINE_DIR="$<TARGET_FILE_DIR:mrv>"
      ${E2E_DEFINES}
    LABELS ${E2E_LABELS} TIMEOUT ${E2E_TIMEOUT})
  mrv_depends_on_magazine(${target})
endfunction()

# A fuzz target for a reader of outside input, with its seeds in
# tests/fuzz/corpus/<target>. With clang and -DMRV_FUZZ=ON a libFuzzer binary
# (tools/fuzz.sh runs every one of mrv_write_fuzz_targets' list); otherwise a
# test that replays the seeds and a fixed series of inputs made from them, so
# the sanitizer build checks the target on every run. REPLAY names the replay
# (tests/fuzz/replay_main.cpp unless given); it gets the seed folder as its
# argument.
#   mrv_add_fuzz_target(target source... LIBS lib... [REPLAY source])
function(mrv_add_fuzz_target target)
  cmake_parse_arguments(FUZZ "" "REPLAY" "LIBS" ${ARGN})
  if(MRV_FUZZ)
    add_executable(${target} ${FUZZ_UNPARSED_ARGUMENTS})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    if(NOT FUZZ_REPLAY)
      set(FUZZ_REPLAY ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    endif()
    add_executable(${target} ${FUZZ_UNPARSED_ARGUMENTS} ${FUZZ_REPLAY})
    add_test(NAME ${target} COMMAND ${target} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${target})
  endif()
  target_link_libraries(${target} PRIVATE ${FUZZ_LIBS})
  set_property(GLOBAL APPEND PROPERTY MRV_FUZZ_TARGETS ${target})
endfunction()

# mrv_write_fuzz_targets(): <build>/fuzz_targets.txt, one line a fuzz target,
# its name and its binary, for tools/fuzz.sh.
function(mrv_write_fuzz_targets)
  get_property(targets GLOBAL PROPERTY MRV_FUZZ_TARGETS)
  set(lines "")
  foreach(target ${targets})
    string(APPEND lines "${target} $<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}")
endfunction()
