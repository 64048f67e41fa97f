# drawkit_add_web_page(<target> [HINT <text>] [ARGUMENTS <argument>...] [FILES <file>...])
#
# Makes the program <target>, linked with drawkit::drawkit, a web page when built with emscripten
# (emcmake cmake): <target>.html with its .js and .wasm beside it, the page's template, scripts,
# font and link options all coming with drawkit::drawkit. HINT is a line the page shows under its
# frame, such as which keys start the program. A page has no command line: main gets <target> as
# its name and ARGUMENTS after it. FILES go inside the page, in the folder the program starts in:
# each where it is in the CMakeLists' folder (one named by an absolute path, or one outside, by
# its name alone), so that a program given its path (in ARGUMENTS) opens it. Elsewhere
# the program stays as it is, so that one CMakeLists builds both.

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
  # In the kit's own build, the page waits for the list of functions ASYNCIFY leaves out.
  if(TARGET drawkit_web_asyncify_list)
    add_dependencies(${target} drawkit_web_asyncify_list)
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
  target_link_options(${target} PRIVATE "SHELL:--pre-js ${file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  foreach(file IN LISTS arg_FILES)
    if(IS_ABSOLUTE "${file}" OR file MATCHES "(^|/)\\.\\.(/|$)")
      get_filename_component(name "${file}" NAME)
    else()
      set(name "${file}")
    endif()
    get_filename_component(path "${file}" ABSOLUTE)
    target_link_options(${target} PRIVATE "SHELL:--embed-file ${path}@/${name}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${path})
  endforeach()
endfunction()
