# drawkit_add_web_page(<target> [HINT <text>])
#
# Makes the program <target>, linked with drawkit::drawkit, a web page when built with emscripten
# (emcmake cmake): <target>.html with its .js and .wasm beside it, the page's template, scripts,
# font and link options all coming with drawkit::drawkit. HINT is a line the page shows under its
# frame, such as which keys start the program. Elsewhere the program stays as it is, so that one
# CMakeLists builds both.
function(drawkit_add_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HINT" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT TARGET ${target})
    message(FATAL_ERROR "usage: drawkit_add_web_page(<target> [HINT <text>]), <target> a program")
  endif()
  if(NOT EMSCRIPTEN)
    return()
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX .html)
  # In the kit's own build, the page waits for the list of functions ASYNCIFY leaves out.
  if(TARGET drawkit_web_asyncify_list)
    add_dependencies(${target} drawkit_web_asyncify_list)
  endif()
  if(DEFINED arg_HINT)
    # The hint as a JavaScript string the page reads at its start.
    string(REPLACE "\\" "\\\\" hint "${arg_HINT}")
    string(REPLACE "'" "\\'" hint "${hint}")
    string(REPLACE "\n" "\\n" hint "${hint}")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_page_hint.js)
    file(CONFIGURE OUTPUT ${file} CONTENT "Module['drawkitHint'] = '@hint@';\n" @ONLY)
    target_link_options(${target} PRIVATE "SHELL:--pre-js ${file}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  endif()
endfunction()
