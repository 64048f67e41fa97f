# drawkit_add_web_page(<target> [HINT <text>] [ARGUMENTS <argument>...] [FILES <file>...])
#
# Makes the program <target>, linked with drawkit::drawkit, a web page when built with emscripten
# (emcmake cmake): <target>.html with its .js and .wasm beside it, and <target>.asyncify.js and
# .asyncify.wasm, the same program for browsers without JavaScript promise integration, which the
# page loads there instead (the target <target>_asyncify: <target>'s objects linked with what
# <target> links with; link options a CMakeLists sets on <target> itself, it sets on
# <target>_asyncify too). The page's template, scripts, font and link options all come with
# drawkit::drawkit. HINT is a line the page shows under its frame, such as which keys start the
# program. A page has no command line: main gets <target> as its name and ARGUMENTS after it.
# FILES go inside the page, in the folder the program starts in: each where it is in the
# CMakeLists' folder (one named by an absolute path, or one outside, by its name alone), so that
# a program given its path (in ARGUMENTS) opens it. Elsewhere the program stays as it is, so
# that one CMakeLists builds both.

# text as a JavaScript string, quoted, into out.
function(drawkit_web_page_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

function(drawkit_add_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HINT" "ARGUMENTS;FILES")
  if(arg_UNPARSED_ARGUMENTS OR NOT TARGET ${target})
    message(FATAL_ERROR "usage: drawkit_add_web_page(<target> [HINT <text>] [ARGUMENTS <argument>...] [FILES <file>...]), <target> a program")
  endif()
  if(NOT EMSCRIPTEN)
    return()
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX .html)
  # The .asyncify build: the page's objects linked again, with what the page links with, beside it.
  set(fallback ${target}_asyncify)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_executable(${fallback} $<TARGET_OBJECTS:${target}>)
  target_link_libraries(${fallback} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  set_target_properties(${fallback} PROPERTIES DRAWKIT_WEB_ASYNCIFY ON OUTPUT_NAME ${target}.asyncify SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${folder})
  # In the kit's own build, the .asyncify build waits for the list of functions ASYNCIFY leaves out.
  if(TARGET drawkit_web_asyncify_list)
    add_dependencies(${fallback} drawkit_web_asyncify_list)
  endif()
  # The page's own settings as JavaScript the page reads at its start: the hint, and the command
  # line as strings.
  drawkit_web_page_string(hint "${arg_HINT}")
  set(line "")
  foreach(argument IN ITEMS "${target}" ${arg_ARGUMENTS})
    drawkit_web_page_string(quoted "${argument}")
    list(APPEND line "${quoted}")
  endforeach()
  list(JOIN line ", " line)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_page.js)
  file(CONFIGURE OUTPUT ${file} CONTENT "Module['drawkitHint'] = @hint@;\nModule['drawkitCommandLine'] = [@line@];\n" @ONLY)
  set(options "SHELL:--pre-js ${file}")
  set(depends ${file})
  foreach(file IN LISTS arg_FILES)
    if(IS_ABSOLUTE "${file}" OR file MATCHES "(^|/)\\.\\.(/|$)")
      get_filename_component(name "${file}" NAME)
    else()
      set(name "${file}")
    endif()
    get_filename_component(path "${file}" ABSOLUTE)
    list(APPEND options "SHELL:--embed-file ${path}@/${name}")
    list(APPEND depends ${path})
  endforeach()
  foreach(build IN ITEMS ${target} ${fallback})
    target_link_options(${build} PRIVATE ${options})
    set_property(TARGET ${build} APPEND PROPERTY LINK_DEPENDS ${depends})
  endforeach()
endfunction()
