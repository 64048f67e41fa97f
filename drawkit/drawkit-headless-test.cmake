# drawkit_add_headless_test(<name> PROGRAM <source>... SOURCES <source>... [MAIN <function>]
#                           [LIBRARIES <library>...])
#
# A test of a drawkit program without a window: the program's sources are built once more on
# drawkit::headless with main renamed to <function> (program_main unless MAIN is given), linked
# with the test's own sources, whose main calls drawkit::headless::run(<function>, config). The
# program's own target is left as it is. The test is registered with add_test, so that ctest
# runs it once testing is enabled (enable_testing() or include(CTest)).
function(drawkit_add_headless_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN" "PROGRAM;SOURCES;LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_PROGRAM OR NOT arg_SOURCES)
    message(FATAL_ERROR "usage: drawkit_add_headless_test(${name} PROGRAM <source>... SOURCES <source>... "
                        "[MAIN <function>] [LIBRARIES <library>...])")
  endif()
  if(NOT arg_MAIN)
    set(arg_MAIN program_main)
  endif()
  # The renaming is the object library's own definition, so it reaches the program's sources only.
  add_library(${name}_program OBJECT ${arg_PROGRAM})
  target_compile_definitions(${name}_program PRIVATE main=${arg_MAIN})
  target_link_libraries(${name}_program PRIVATE drawkit::headless ${arg_LIBRARIES})
  add_executable(${name} ${arg_SOURCES} $<TARGET_OBJECTS:${name}_program>)
  target_link_libraries(${name} PRIVATE drawkit::headless ${arg_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name})
endfunction()
